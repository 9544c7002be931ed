// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The registry entries of the codec: what WIC needs to find the decoder by
// content, extension and MIME type, and what the shell needs to treat .vlm
// files as pictures and thumbnail them through WIC.
#ifndef VELLUM_TOOLS_WIC_REGISTRATION_H_
#define VELLUM_TOOLS_WIC_REGISTRATION_H_

#include <windows.h>

namespace vellum::wic {

// The registry trees written into: classes (HKEY_CLASSES_ROOT) and machine
// (HKEY_LOCAL_MACHINE), or stand-ins for them.
struct RegistryRoots {
  HKEY classes;
  HKEY machine;
};

// Writes every entry, the in-process server being modulePath. On the first failure removes
// what it wrote and returns that failure.
HRESULT WriteRegistration(const RegistryRoots& roots, const wchar_t* modulePath);
// Removes every entry; entries already absent are no failure.
HRESULT RemoveRegistration(const RegistryRoots& roots);

}  // namespace vellum::wic

#endif  // VELLUM_TOOLS_WIC_REGISTRATION_H_
