// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Owned UTF-16 strings as the system's automation strings (BSTR).
// windows.h first: oleauto.h needs its types.
#include <windows.h>

#include <oleauto.h>

#include "base/allocator.h"
#include "platform/wide_string.h"

namespace vellum::platform {

static_assert(sizeof(OLECHAR) == sizeof(char16_t));

char16_t* AllocWideString(const char16_t* text) noexcept {
  if (!text) return nullptr;
#ifdef VELLUM_TEST_HOOKS
  if (!base::AllocationPermitted()) return nullptr;
#endif
  return reinterpret_cast<char16_t*>(SysAllocString(reinterpret_cast<const OLECHAR*>(text)));
}

uint32_t WideStringLength(const char16_t* string) noexcept {
  return SysStringLen(reinterpret_cast<BSTR>(const_cast<char16_t*>(string)));
}

void FreeWideString(char16_t* string) noexcept {
  SysFreeString(reinterpret_cast<BSTR>(string));
}

}  // namespace vellum::platform
