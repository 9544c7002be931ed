// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// UTF-16 to 8-bit text that keeps ASCII and replaces everything else with '?'.
#include "platform/ansi_text.h"

namespace vellum::platform {

namespace {
bool IsHighSurrogate(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}
}  // namespace

bool WideToAnsi(const char16_t* text, size_t maxUnits, char* out, size_t outBytes) noexcept {
  size_t written = 0;
  for (size_t i = 0; i < maxUnits && text[i] != u'\0'; ++i) {
    if (written + 1 >= outBytes) {
      if (outBytes > 0) out[0] = '\0';
      return false;
    }
    const char16_t unit = text[i];
    if (unit < 0x80) {
      out[written++] = static_cast<char>(unit);
      continue;
    }
    if (IsHighSurrogate(unit) && i + 1 < maxUnits && IsLowSurrogate(text[i + 1])) ++i;
    out[written++] = '?';
  }
  if (outBytes == 0) return false;
  out[written] = '\0';
  return true;
}

}  // namespace vellum::platform
