// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Tests of the UTF-8 to UTF-16 conversion: well-formed text, ill-formed bytes, output limits.
#include "platform/utf8_to_utf16.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <string_view>
#include <vector>

namespace vellum::platform {
namespace {

struct Utf8Case {
  const char* label;
  std::string_view bytes;
  size_t capacity;
  std::u16string expected;
};

// Test listings name the case, not the bytes of the record.
void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.label; }

class Utf8ToUtf16Test : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8ToUtf16Test, ConvertsWithinCapacity) {
  const Utf8Case& c = GetParam();
  // Exact-size input and output blocks: reads or writes past either end trip AddressSanitizer.
  const std::vector<char> input(c.bytes.begin(), c.bytes.end());
  std::vector<char16_t> out(c.capacity, u'#');
  const size_t units =
      Utf8ToUtf16(std::string_view(input.data(), input.size()), out.data(), out.size());
  ASSERT_LE(units, c.capacity);
  EXPECT_EQ(std::u16string(out.data(), units), c.expected);
}

const Utf8Case kUtf8Cases[] = {
    {"Ascii", "Intel", 16, u"Intel"},
    {"TwoBytes", "\xC2\xAE", 4, u"\u00AE"},
    {"ThreeBytes", "\xE2\x84\xA2", 4, u"\u2122"},
    {"FourBytesBecomePair", "\xF0\x9F\x98\x80", 4, u"\U0001F600"},
    {"HighestCodePoint", "\xF4\x8F\xBF\xBF", 4, u"\U0010FFFF"},
    {"OverlongTwoBytes", "\xC0\xAF", 4, u"\uFFFD\uFFFD"},
    {"OverlongThreeBytes", "\xE0\x80\xAF", 4, u"\uFFFD\uFFFD\uFFFD"},
    {"EncodedSurrogate", "\xED\xA0\x80", 4, u"\uFFFD\uFFFD\uFFFD"},
    {"AboveHighestCodePoint", "\xF4\x90\x80\x80", 8, u"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"InvalidLead",
     "\xFF"
     "a",
     4, u"\uFFFDa"},
    {"StrayContinuation",
     "\x80"
     "a",
     4, u"\uFFFDa"},
    {"TruncatedAtEnd", "A\xE2\x84", 4, u"A\uFFFD\uFFFD"},
    {"CutAtCapacity", "abc", 2, u"ab"},
    {"PairNotSplit", "a\xF0\x9F\x98\x80", 2, u"a"},
    {"ZeroCapacity", "abc", 0, u""},
};

INSTANTIATE_TEST_SUITE_P(Cases, Utf8ToUtf16Test, testing::ValuesIn(kUtf8Cases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace vellum::platform
