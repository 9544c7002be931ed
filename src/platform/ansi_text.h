// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Conversion of UTF-16 text to 8-bit text, the stand-in for the system's ANSI code page.
#ifndef VELLUM_PLATFORM_ANSI_TEXT_H_
#define VELLUM_PLATFORM_ANSI_TEXT_H_

#include <cstddef>
#include <cstdint>

namespace vellum::platform {

// Converts `text`, up to its first zero unit but never more than `maxUnits` units, to 8-bit
// text in `out`: ASCII characters are kept, every other character becomes '?' (a surrogate
// pair is one character). The result is terminated. False, with `out` empty when it has room
// for that, when the result and its terminator do not fit in `outBytes`.
// On Windows the conversion is the system's, in its ANSI code page: characters the code page
// lacks become its default character, and under UTF-8 (code page 65001) every character is
// kept, in as many bytes as UTF-8 needs.
[[nodiscard]] bool WideToAnsi(const char16_t* text, size_t maxUnits, char* out,
                              size_t outBytes) noexcept;

#ifdef _WIN32
// WideToAnsi in the code page given instead of the system's.
[[nodiscard]] bool WideToCodePage(uint32_t codePage, const char16_t* text, size_t maxUnits,
                                  char* out, size_t outBytes) noexcept;

// The flags that the system's conversion accepts for a code page.
[[nodiscard]] uint32_t CodePageFlags(uint32_t codePage) noexcept;
#endif

}  // namespace vellum::platform

#endif  // VELLUM_PLATFORM_ANSI_TEXT_H_
