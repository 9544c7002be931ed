// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// UTF-16 to 8-bit text in the system's ANSI code page.
#include <windows.h>

#include <climits>

#include "platform/ansi_text.h"

namespace vellum::platform {

bool WideToAnsi(const char16_t* text, size_t maxUnits, char* out, size_t outBytes) noexcept {
  if (outBytes == 0) return false;
  size_t units = 0;
  while (units < maxUnits && text[units] != u'\0') ++units;
  out[0] = '\0';
  if (units == 0) return true;
  if (units > INT_MAX || outBytes - 1 > INT_MAX) return false;
  // Characters the code page lacks become its default character; no best-fit mapping, which
  // could turn them into look-alike ASCII letters.
  const int written = WideCharToMultiByte(
      CP_ACP, WC_NO_BEST_FIT_CHARS, reinterpret_cast<const wchar_t*>(text), static_cast<int>(units),
      out, static_cast<int>(outBytes - 1), nullptr, nullptr);
  if (written <= 0) {
    out[0] = '\0';
    return false;
  }
  out[written] = '\0';
  return true;
}

}  // namespace vellum::platform
