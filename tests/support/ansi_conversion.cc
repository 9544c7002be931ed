// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
#include "support/ansi_conversion.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace vellum::test {

// GetACP is asked again on each call on Windows; elsewhere the choice is fixed when compiling.
AnsiConversion CurrentAnsiConversion() {
#if defined(_WIN32)
  return GetACP() == 1252 ? AnsiConversion::kWindows1252 : AnsiConversion::kOtherCodePage;
#else
  return AnsiConversion::kStandIn;
#endif
}

const char* ExpectedAnsiText(const char* standIn, const char* cp1252) {
  if (!cp1252) return standIn;
  switch (CurrentAnsiConversion()) {
    case AnsiConversion::kStandIn:
      return standIn;
    case AnsiConversion::kWindows1252:
      return cp1252;
    case AnsiConversion::kOtherCodePage:
      break;
  }
  // Only a case with cp1252 given gets here, since a null cp1252 has already returned standIn.
  return nullptr;
}

}  // namespace vellum::test
