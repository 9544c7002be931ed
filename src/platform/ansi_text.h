// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Conversion of UTF-16 text to 8-bit text, the stand-in for the system's ANSI code page.
#ifndef VELLUM_PLATFORM_ANSI_TEXT_H_
#define VELLUM_PLATFORM_ANSI_TEXT_H_

#include <cstddef>

namespace vellum::platform {

// Converts `text`, up to its first zero unit but never more than `maxUnits` units, to 8-bit
// text in `out`: ASCII characters are kept, every other character becomes '?' (a surrogate
// pair is one character). The result is terminated. False, with `out` empty when it has room
// for that, when the result and its terminator do not fit in `outBytes`.
[[nodiscard]] bool WideToAnsi(const char16_t* text, size_t maxUnits, char* out,
                              size_t outBytes) noexcept;

}  // namespace vellum::platform

#endif  // VELLUM_PLATFORM_ANSI_TEXT_H_
