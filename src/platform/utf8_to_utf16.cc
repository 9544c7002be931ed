// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// UTF-8 to UTF-16 conversion with U+FFFD for ill-formed bytes.
#include "platform/utf8_to_utf16.h"

#include <cstdint>

namespace vellum::platform {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one character at text[pos]; returns its byte length (1 for an ill-formed byte, which
// yields kReplacement). Bounds on the second byte follow the well-formed table of UTF-8:
// E0 needs A0..BF (no overlongs), ED needs 80..9F (no surrogates), F0 needs 90..BF, F4 needs
// 80..8F (nothing above U+10FFFF); C0, C1 and F5..FF never start a character.
size_t DecodeOne(std::string_view text, size_t pos, char32_t* cp) {
  const uint8_t lead = static_cast<uint8_t>(text[pos]);
  *cp = kReplacement;
  if (lead < 0x80) {
    *cp = lead;
    return 1;
  }
  size_t length = 0;
  uint8_t low = 0x80, high = 0xBF;
  char32_t value = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 1;
  }
  if (length - 1 > text.size() - pos - 1) return 1;
  for (size_t i = 1; i < length; ++i) {
    const uint8_t c = static_cast<uint8_t>(text[pos + i]);
    if (c < low || c > high) return 1;
    low = 0x80;
    high = 0xBF;
    value = (value << 6) | (c & 0x3F);
  }
  *cp = value;
  return length;
}

}  // namespace

size_t Utf8ToUtf16(std::string_view text, char16_t* out, size_t capacity) noexcept {
  size_t written = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    char32_t cp = 0;
    const size_t length = DecodeOne(text, pos, &cp);
    if (cp >= 0x10000) {
      if (capacity - written < 2) break;
      cp -= 0x10000;
      out[written++] = static_cast<char16_t>(0xD800 + (cp >> 10));
      out[written++] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      if (capacity - written < 1) break;
      out[written++] = static_cast<char16_t>(cp);
    }
    pos += length;
  }
  return written;
}

}  // namespace vellum::platform
