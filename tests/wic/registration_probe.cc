// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The codec's registration writer against stand-in roots: a scratch key of the
// current user for the classes, and for the machine tree a handle that is no
// key (wine does not enforce a key's access rights, so a refused write is made
// this way). The write must fail with the registry's error and leave nothing
// behind; with both roots writable it writes the entries and removes them.
// Exit status 0 when every check passed.
#include <windows.h>

#include <cstdint>
#include <cstdio>

#include "registration.h"

namespace {

int g_failures = 0;

void Check(bool ok, const char* what) {
  if (!ok) {
    std::printf("FAILED: %s\n", what);
    ++g_failures;
  }
}

// The keys that are the codec's own.
const wchar_t* const kCodecKeys[] = {
    L"CLSID\\{7ED96837-96F0-4812-B211-F13C24117ED3}\\Instance\\"
    L"{F31CB16A-8AC2-4FD0-AFFA-FCB313E0FE62}",
    L"CLSID\\{F31CB16A-8AC2-4FD0-AFFA-FCB313E0FE62}",
    L".vlm",
    L"vellum.image",
    L"MIME\\Database\\Content Type\\image/x-vellum",
};
const wchar_t kKindMap[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\KindMap";

// How many of the codec's keys, and its kind-map value, exist under the roots.
int Present(HKEY classes, HKEY machine) {
  int present = 0;
  for (const wchar_t* path : kCodecKeys) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(classes, path, 0, KEY_READ, &key) == ERROR_SUCCESS) {
      ++present;
      RegCloseKey(key);
    }
  }
  if (RegGetValueW(machine, kKindMap, L".vlm", RRF_RT_REG_SZ, nullptr, nullptr, nullptr) ==
      ERROR_SUCCESS) {
    ++present;
  }
  return present;
}

}  // namespace

int main() {
  const wchar_t* scratch = L"Software\\vellum-registration-probe";
  RegDeleteTreeW(HKEY_CURRENT_USER, scratch);
  HKEY classes = nullptr, machine = nullptr;
  HKEY const notAKey = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x3FFFFFFC));
  Check(RegCreateKeyExW(HKEY_CURRENT_USER, scratch, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &classes, nullptr) == ERROR_SUCCESS, "scratch classes key");
  Check(RegCreateKeyExW(classes, L"machine", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &machine,
                        nullptr) == ERROR_SUCCESS, "scratch machine key");

  const wchar_t* path = L"C:\\probe\\vellumWic.dll";
  const HRESULT failed = vellum::wic::WriteRegistration({classes, notAKey}, path);
  std::printf("write with an unwritable machine root: 0x%08lx\n", static_cast<unsigned long>(failed));
  Check(failed == HRESULT_FROM_WIN32(ERROR_INVALID_HANDLE), "the registry's error is returned");
  Check(Present(classes, machine) == 0, "the failed write left nothing of the codec's");

  Check(vellum::wic::WriteRegistration({classes, machine}, path) == S_OK, "write");
  wchar_t server[MAX_PATH] = {};
  DWORD bytes = sizeof server;
  Check(RegGetValueW(classes, L"CLSID\\{F31CB16A-8AC2-4FD0-AFFA-FCB313E0FE62}\\InprocServer32",
                     nullptr, RRF_RT_REG_SZ, nullptr, server, &bytes) == ERROR_SUCCESS &&
            lstrcmpW(server, path) == 0,
        "the server's path");
  Check(Present(classes, machine) == 6, "every key and the kind-map value written");
  Check(vellum::wic::RemoveRegistration({classes, machine}) == S_OK, "remove");
  Check(vellum::wic::RemoveRegistration({classes, machine}) == S_OK, "remove again");
  Check(Present(classes, machine) == 0, "nothing of the codec's is left");
  RegCloseKey(machine);
  RegCloseKey(classes);
  RegDeleteTreeW(HKEY_CURRENT_USER, scratch);
  return g_failures == 0 ? 0 : 1;
}
