// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Length-prefixed UTF-16 strings on the library's heap, the stand-in for the automation strings.
#include "platform/wide_string.h"

#include <cstddef>
#include <cstring>

#include "base/allocator.h"

namespace vellum::platform {

// Layout of one allocation:
//   offset 0  uint32_t  length in units, terminator excluded
//   offset 4  char16_t  length units, then a zero unit
// The caller sees the address of the first unit.
namespace {
constexpr size_t kPrefixBytes = sizeof(uint32_t);
}  // namespace

char16_t* AllocWideString(const char16_t* text) noexcept {
  if (!text) return nullptr;
  size_t units = 0;
  while (text[units] != u'\0') {
    if (units == UINT32_MAX) return nullptr;
    ++units;
  }
  if (units > (SIZE_MAX - kPrefixBytes) / sizeof(char16_t) - 1) return nullptr;
  const size_t bytes = kPrefixBytes + (units + 1) * sizeof(char16_t);
  auto* block = static_cast<unsigned char*>(base::Alloc(bytes));
  if (!block) return nullptr;
  const uint32_t length = static_cast<uint32_t>(units);
  std::memcpy(block, &length, sizeof length);
  std::memcpy(block + kPrefixBytes, text, (units + 1) * sizeof(char16_t));
  return reinterpret_cast<char16_t*>(block + kPrefixBytes);
}

uint32_t WideStringLength(const char16_t* string) noexcept {
  if (!string) return 0;
  uint32_t length = 0;
  std::memcpy(&length, reinterpret_cast<const unsigned char*>(string) - kPrefixBytes,
              sizeof length);
  return length;
}

void FreeWideString(char16_t* string) noexcept {
  if (string) base::Free(reinterpret_cast<unsigned char*>(string) - kPrefixBytes);
}

}  // namespace vellum::platform
