// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Tests of the UTF-16 to 8-bit conversion: ASCII kept, other characters '?' (the stand-in) or
// as the ANSI code page has them (Windows), buffer limits.
#include "platform/ansi_text.h"

#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <ostream>
#include <string>
#include <vector>

#include "support/ansi_conversion.h"

namespace vellum::platform {
namespace {

struct AnsiCase {
  const char* label;
  std::u16string text;
  size_t maxUnits;
  size_t outBytes;
  bool ok;
  const char* expected;
  // What code page 1252 gives, for the cases whose result depends on the code page.
  const char* expected1252 = nullptr;
};

// Test listings name the case, not the bytes of the record.
void PrintTo(const AnsiCase& c, std::ostream* os) { *os << c.label; }

class WideToAnsiTest : public testing::TestWithParam<AnsiCase> {};

TEST_P(WideToAnsiTest, Converts) {
  const AnsiCase& c = GetParam();
  const char* expected = test::ExpectedAnsiText(c.expected, c.expected1252);
  if (!expected) GTEST_SKIP() << "the result depends on the ANSI code page, which is not 1252";
  std::vector<char16_t> text(c.text.begin(), c.text.end());
  text.push_back(u'\0');
  std::vector<char> out(c.outBytes, '#');
  ASSERT_EQ(WideToAnsi(text.data(), c.maxUnits, out.data(), out.size()), c.ok);
  EXPECT_STREQ(out.data(), expected);
}

const AnsiCase kAnsiCases[] = {
    {"AsciiKept", u"Intel(R) Core(TM) i7", 64, 64, true, "Intel(R) Core(TM) i7"},
    {"NonAsciiBecomesQuestionMark", u"Intel\u00AE Atom\u2122", 64, 64, true, "Intel? Atom?",
     "Intel\xAE Atom\x99"},
    // U+0141 has 0x41 ('A') as its low byte; it must not turn into an ASCII letter (1252 lacks it,
    // and no best-fit mapping to 'L' is made). ('A') as its low byte; it must not turn into an
    // ASCII letter.
    {"NoLowByteTruncation", u"\u0141MD", 64, 64, true, "?MD", "?MD"},
    // Code page 1252 replaces each unit of the pair.
    {"PairIsOneCharacter", u"\U0001F600x", 64, 64, true, "?x", "??x"},
    {"LoneHighSurrogate", std::u16string{0xD800, u'a'}, 64, 64, true, "?a"},
    {"LoneLowSurrogate", std::u16string{0xDC00}, 64, 64, true, "?"},
    {"StopsAtMaxUnits", u"abcdef", 3, 64, true, "abc"},
    {"PairCutByMaxUnits", u"\U0001F600", 1, 64, true, "?"},
    {"ExactFit", u"abc", 64, 4, true, "abc"},
    {"OneByteShort", u"abc", 64, 3, false, ""},
    {"EmptyInOneByte", u"", 64, 1, true, ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, WideToAnsiTest, testing::ValuesIn(kAnsiCases),
                         [](const auto& info) { return std::string(info.param.label); });

#ifdef _WIN32
// The code page forced, whatever the system's: UTF-8 (a system set to use it for its ANSI
// code page) keeps every character, 1252 has its own bytes or its default character.
TEST(WideToCodePageTest, Utf8AndWindows1252) {
  struct Case {
    uint32_t codePage;
    std::u16string text;
    size_t outBytes;
    bool ok;
    const char* expected;
  };
  const Case cases[] = {
      {65001, u"Intel\u00AE Atom\u2122", 64, true, "Intel\xC2\xAE Atom\xE2\x84\xA2"},
      {65001, u"\u0141MD \U0001F600", 64, true, "\xC5\x81MD \xF0\x9F\x98\x80"},
      {65001, u"\u00AE", 3, true, "\xC2\xAE"},
      {65001, u"\u00AE", 2, false, ""},  // two bytes and the terminator do not fit in 2
      {1252, u"Intel\u00AE Atom\u2122", 64, true, "Intel\xAE Atom\x99"},
      {1252, u"\u0141MD", 64, true, "?MD"},
      {1252, u"\u00AE", 2, true, "\xAE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.codePage) + " into " + std::to_string(c.outBytes));
    std::vector<char16_t> text(c.text.begin(), c.text.end());
    text.push_back(u'\0');
    std::vector<char> out(c.outBytes, '#');
    ASSERT_EQ(WideToCodePage(c.codePage, text.data(), 64, out.data(), out.size()), c.ok);
    EXPECT_STREQ(out.data(), c.expected);
  }
}

// Flags the system refuses for these code pages would fail every conversion there, which
// wine does not enforce.
TEST(WideToCodePageTest, FlagsTheCodePageAccepts) {
  for (uint32_t codePage : {65001u, 54936u, 65000u, 50220u, 57002u, 57011u, 42u}) {
    EXPECT_EQ(CodePageFlags(codePage), 0u) << codePage;
  }
  for (uint32_t codePage : {1252u, 932u, 1251u, 57001u, 57012u}) {
    EXPECT_EQ(CodePageFlags(codePage), static_cast<uint32_t>(WC_NO_BEST_FIT_CHARS)) << codePage;
  }
}
#endif

}  // namespace
}  // namespace vellum::platform
