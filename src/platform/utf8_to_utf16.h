// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Conversion of untrusted UTF-8 text, as the system describes the processor, to UTF-16.
#ifndef VELLUM_PLATFORM_UTF8_TO_UTF16_H_
#define VELLUM_PLATFORM_UTF8_TO_UTF16_H_

#include <cstddef>
#include <string_view>

namespace vellum::platform {

// Converts `text` to UTF-16 in `out`, writing at most `capacity` units (not terminated), and
// returns how many were written. Every byte that does not start a well-formed sequence
// (overlong forms, encoded surrogates and values above U+10FFFF included) becomes U+FFFD.
// Conversion stops before a character that does not fit whole, so a surrogate pair is never
// split.
[[nodiscard]] size_t Utf8ToUtf16(std::string_view text, char16_t* out, size_t capacity) noexcept;

}  // namespace vellum::platform

#endif  // VELLUM_PLATFORM_UTF8_TO_UTF16_H_
