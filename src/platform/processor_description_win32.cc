// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Windows backend of the processor facts: the guarded CPUID probe, GetSystemInfo and the
// registry key that describes the first processor (read only).
#include <windows.h>

#include <cstdint>

#include "base/allocator.h"
#include "platform/guarded_instruction_win32.h"
#include "platform/processor_description_os.h"

namespace vellum::platform {

namespace {

constexpr wchar_t kProcessorKeyPath[] = L"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";
constexpr wchar_t kClockValue[] = L"~MHz";
constexpr wchar_t kNameValue[] = L"ProcessorNameString";
// The name is read into 256 bytes first; a longer stored value is read whole, within this
// limit, and cut by the caller's capacity.
constexpr DWORD kNameBytes = 256;
constexpr DWORD kMaxNameBytes = 65536;

// Copies the units of a string value of `bytes` bytes, up to its first zero unit, at most
// `capacity` of them.
size_t CopyUnits(const wchar_t* value, DWORD bytes, char16_t* out, size_t capacity) {
  const size_t stored = bytes / sizeof(wchar_t);
  size_t units = 0;
  while (units < stored && units < capacity && value[units] != L'\0') {
    out[units] = static_cast<char16_t>(value[units]);
    ++units;
  }
  return units;
}

}  // namespace

struct OsProcessorKey {
  HKEY key;
};

bool OsProbeCpuid() noexcept {
  return ExecutesWithoutFault(GuardedInstruction::kCpuidLeaf0);
}

uint32_t OsLogicalProcessorCount() noexcept {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwNumberOfProcessors;
}

OsProcessorKey* OsOpenProcessorKey() noexcept {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kProcessorKeyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) {
    return nullptr;
  }
  auto* opened = base::New<OsProcessorKey>();
  if (!opened) {
    RegCloseKey(key);
    return nullptr;
  }
  opened->key = key;
  return opened;
}

void OsCloseProcessorKey(OsProcessorKey* key) noexcept {
  RegCloseKey(key->key);
  base::Delete(key);
}

bool OsQueryClockMhz(const OsProcessorKey* key, uint32_t* mhz) noexcept {
  DWORD value = 0;
  DWORD bytes = sizeof value;
  // A value of more than 4 bytes fails with ERROR_MORE_DATA.
  if (RegQueryValueExW(key->key, kClockValue, nullptr, nullptr, reinterpret_cast<BYTE*>(&value),
                       &bytes) != ERROR_SUCCESS) {
    return false;
  }
  *mhz = value;
  return true;
}

size_t OsQueryName(const OsProcessorKey* key, char16_t* out, size_t capacity) noexcept {
  wchar_t name[kNameBytes / sizeof(wchar_t)] = {};
  DWORD bytes = kNameBytes;
  const LONG status = RegQueryValueExW(key->key, kNameValue, nullptr, nullptr,
                                       reinterpret_cast<BYTE*>(name), &bytes);
  if (status == ERROR_SUCCESS) return CopyUnits(name, bytes, out, capacity);
  // The buffer's contents are undefined after ERROR_MORE_DATA; bytes holds the size needed.
  if (status != ERROR_MORE_DATA || bytes > kMaxNameBytes) return 0;
  auto* whole = static_cast<wchar_t*>(base::Alloc(bytes));
  if (!whole) return 0;
  size_t units = 0;
  if (RegQueryValueExW(key->key, kNameValue, nullptr, nullptr, reinterpret_cast<BYTE*>(whole),
                       &bytes) == ERROR_SUCCESS) {
    units = CopyUnits(whole, bytes, out, capacity);
  }
  base::Free(whole);
  return units;
}

}  // namespace vellum::platform
