// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// UTF-16 to 8-bit text in the system's ANSI code page.
#include <windows.h>

#include <climits>

#include "platform/ansi_text.h"

namespace vellum::platform {

uint32_t CodePageFlags(uint32_t codePage) noexcept {
  // The conversion refuses every flag but 0 (or WC_ERR_INVALID_CHARS, which would fail a
  // name with a lone surrogate) for UTF-8, GB18030, UTF-7, the ISO-2022 and ISCII pages and
  // the symbol page; a system whose ANSI code page is UTF-8 uses the first.
  switch (codePage) {
    case CP_UTF8:
    case 54936:
    case CP_UTF7:
    case 50220:
    case 50221:
    case 50222:
    case 50225:
    case 50227:
    case 50229:
    case 42:
      return 0;
    default:
      if (codePage >= 57002 && codePage <= 57011) return 0;
      // Characters the code page lacks become its default character; no best-fit mapping,
      // which could turn them into look-alike ASCII letters.
      return WC_NO_BEST_FIT_CHARS;
  }
}

bool WideToCodePage(uint32_t codePage, const char16_t* text, size_t maxUnits, char* out,
                    size_t outBytes) noexcept {
  if (outBytes == 0) return false;
  size_t units = 0;
  while (units < maxUnits && text[units] != u'\0') ++units;
  out[0] = '\0';
  if (units == 0) return true;
  if (units > INT_MAX || outBytes - 1 > INT_MAX) return false;
  const int written = WideCharToMultiByte(
      codePage, CodePageFlags(codePage), reinterpret_cast<const wchar_t*>(text),
      static_cast<int>(units), out, static_cast<int>(outBytes - 1), nullptr, nullptr);
  if (written <= 0) {
    out[0] = '\0';
    return false;
  }
  out[written] = '\0';
  return true;
}

bool WideToAnsi(const char16_t* text, size_t maxUnits, char* out, size_t outBytes) noexcept {
  return WideToCodePage(GetACP(), text, maxUnits, out, outBytes);
}

}  // namespace vellum::platform
