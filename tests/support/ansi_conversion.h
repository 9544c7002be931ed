// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Which 8-bit conversion platform::WideToAnsi performs on this target, so that tests can
// expect the right bytes for characters outside ASCII.
#ifndef VELLUM_TESTS_SUPPORT_ANSI_CONVERSION_H_
#define VELLUM_TESTS_SUPPORT_ANSI_CONVERSION_H_

namespace vellum::test {

enum class AnsiConversion {
  kStandIn,        // every character outside ASCII becomes '?'
  kWindows1252,    // Windows with ANSI code page 1252 (wine's default)
  kOtherCodePage,  // Windows with another ANSI code page: no expectations here
};

[[nodiscard]] AnsiConversion CurrentAnsiConversion();

}  // namespace vellum::test

#endif  // VELLUM_TESTS_SUPPORT_ANSI_CONVERSION_H_
