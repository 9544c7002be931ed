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

// The text to expect on this target: `standIn` for the stand-in conversion, `cp1252` under
// code page 1252 (null: the same as `standIn`), and null where the code page is another and
// the case depends on it (cp1252 given), which the test then skips.
[[nodiscard]] const char* ExpectedAnsiText(const char* standIn, const char* cp1252);

}  // namespace vellum::test

#endif  // VELLUM_TESTS_SUPPORT_ANSI_CONVERSION_H_
