// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Owned, length-prefixed UTF-16 strings, the stand-in for the system's automation strings.
#ifndef VELLUM_PLATFORM_WIDE_STRING_H_
#define VELLUM_PLATFORM_WIDE_STRING_H_

#include <cstdint>

namespace vellum::platform {

// Allocates a copy of the zero-terminated `text`, terminated, with its length stored in front.
// Null when `text` is null or memory runs out. The caller owns the result and releases it with
// FreeWideString.
[[nodiscard]] char16_t* AllocWideString(const char16_t* text) noexcept;

// The length in units of a string from AllocWideString, terminator excluded; 0 for null.
[[nodiscard]] uint32_t WideStringLength(const char16_t* string) noexcept;

// Releases a string from AllocWideString; null is ignored.
void FreeWideString(char16_t* string) noexcept;

}  // namespace vellum::platform

#endif  // VELLUM_PLATFORM_WIDE_STRING_H_
