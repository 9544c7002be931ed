// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The DLL module: its handle, and the count of live objects and locks that
// DllCanUnloadNow reports.
#ifndef VELLUM_TOOLS_WIC_MODULE_H_
#define VELLUM_TOOLS_WIC_MODULE_H_

#include <windows.h>

#include <atomic>

namespace vellum::wic {

HMODULE ModuleHandle();
void ModuleAddRef();
void ModuleRelease();

// The COM reference count of one object; the module stays loaded while it lives.
class ReferenceCount {
 public:
  ReferenceCount() { ModuleAddRef(); }
  ~ReferenceCount() { ModuleRelease(); }
  ReferenceCount(const ReferenceCount&) = delete;
  ReferenceCount& operator=(const ReferenceCount&) = delete;
  ULONG Add() { return count_.fetch_add(1) + 1; }
  // The count left; the owner deletes itself at 0.
  ULONG Drop() { return count_.fetch_sub(1) - 1; }

 private:
  std::atomic<ULONG> count_{1};
};

}  // namespace vellum::wic

#endif  // VELLUM_TOOLS_WIC_MODULE_H_
