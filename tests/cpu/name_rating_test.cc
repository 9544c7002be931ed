// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Tests of processor name cleaning and of the name fragment table's ratings and order.
#include "cpu/name_rating.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>

#include "cpu/cpu_score.h"
#include "support/ansi_conversion.h"

namespace vellum {
namespace {

struct CleanCase {
  const char* label;
  std::u16string name;
  const char* cleaned;
  // What code page 1252 gives, for the cases whose result depends on the code page.
  const char* cleaned1252 = nullptr;
};

// Test listings name the case, not the bytes of the record.
void PrintTo(const CleanCase& c, std::ostream* os) { *os << c.label; }

class CleanProcessorNameTest : public testing::TestWithParam<CleanCase> {};

TEST_P(CleanProcessorNameTest, LowersAndDropsParenthesisedText) {
  const CleanCase& c = GetParam();
  const char* expected = test::ExpectedAnsiText(c.cleaned, c.cleaned1252);
  if (!expected) GTEST_SKIP() << "the result depends on the ANSI code page, which is not 1252";
  char out[kNameTextBytes];
  CleanProcessorName(c.name.c_str(), c.name.size() + 1, out);
  EXPECT_STREQ(out, expected);
}

const CleanCase kCleanCases[] = {
    {"CoreI7", u"Intel(R) Core(TM) i7-4xxx CPU", "intel core i7-4xxx cpu"},
    {"Core2", u"Intel(R) Core(TM)2 Duo CPU E8400", "intel core2 duo cpu e8400"},
    {"Pentium4", u"Intel(R) Pentium(R) 4 CPU", "intel pentium 4 cpu"},
    {"NestedEndsAtFirstClose", u"a((b)c)d", "ac)d"},
    {"StrayCloseKept", u"x)y", "x)y"},
    {"UnclosedKeepsEverything", u"Intel(R Core i5-2400", "intel(r core i5-2400"},
    {"UnclosedAfterClosed", u"Intel(R) Core(TM i7", "intel(r) core(tm i7"},
    // 1252 holds U+00C9 as 0xC9, which stays as it is.
    {"OnlyAsciiLowered", u"\u00C9A", "?a",
     "\xC9"
     "a"},
    {"Empty", u"", ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, CleanProcessorNameTest, testing::ValuesIn(kCleanCases),
                         [](const auto& info) { return std::string(info.param.label); });

struct RateCase {
  const char* label;
  std::u16string name;
  uint32_t rating;
};

// Test listings name the case, not the bytes of the record.
void PrintTo(const RateCase& c, std::ostream* os) { *os << c.label; }

class RateNameTest : public testing::TestWithParam<RateCase> {};

TEST_P(RateNameTest, RatesByTheFirstMatchingFragment) {
  const RateCase& c = GetParam();
  ASSERT_LT(c.name.size(), CpuScore::kNameUnits);
  CpuScore score;
  c.name.copy(score.name, c.name.size());
  EXPECT_EQ(score.RateName(), c.rating);
}

// One name per table row, each chosen so that a row out of order would rate it differently
// where a shorter fragment also occurs.
const RateCase kRateCases[] = {
    {"Atom", u"Intel(R) Atom(TM) CPU N270", 40},
    {"PentiumM", u"Intel(R) Pentium(R) M processor 1.60GHz", 60},
    {"Pentium3", u"Pentium 3 (Coppermine)", 50},
    {"Pentium4", u"Intel(R) Pentium(R) 4 CPU", 40},
    {"PentiumDual", u"Intel(R) Pentium(R) Dual CPU E2180", 90},
    {"PentiumD", u"Intel(R) Pentium(R) D CPU 3.00GHz", 45},
    {"PentiumG", u"Intel(R) Pentium(R) G3220", 110},
    {"PentiumCpuG", u"Intel(R) Pentium(R) CPU G630", 110},
    {"CeleronM", u"Intel(R) Celeron(R) M processor", 60},
    {"Celeron3", u"Celeron 3 (Tualatin)", 50},
    {"Celeron4", u"Celeron 4", 40},
    {"CeleronD", u"Intel(R) Celeron(R) D CPU 3.06GHz", 45},
    {"CeleronG", u"Intel(R) Celeron(R) G1610", 110},
    {"CeleronCpuG", u"Intel(R) Celeron(R) CPU G1610", 110},
    {"Celeron", u"Intel(R) Celeron(R) CPU 2.40GHz", 70},
    {"Core2Duo", u"Intel Core 2 Duo", 110},
    {"I34", u"Intel(R) Core(TM) i3-4130", 130},
    {"I54", u"Intel(R) Core(TM) i5-4570", 135},
    {"I74", u"Intel(R) Core(TM) i7-4770", 140},
    {"I33", u"Intel(R) Core(TM) i3-3220", 120},
    {"I53", u"Intel(R) Core(TM) i5-3570", 125},
    {"I73", u"Intel(R) Core(TM) i7-3770", 130},
    {"I3", u"Intel(R) Core(TM) i3-2100", 110},
    {"I5", u"Intel(R) Core(TM) i5-2400", 115},
    {"I7", u"Intel(R) Core(TM) i7-2600", 120},
    {"AmdPhenom", u"AMD Phenom(tm) II X4 965", 100},
    {"AmdE", u"AMD E-350 Processor", 70},
    {"Amd", u"AMD Athlon(tm) 64 X2", 90},
    {"Empty", u"", 100},
    {"Unknown", u"Genuine Intel(R) CPU", 100},
    {"NoSpaceInCore2Duo", u"Intel(R) Core(TM)2 Duo CPU E8400", 100},
    {"NoWordBoundaries", u"AMD EPYC 7B13", 70},
    {"FragmentInParenthesesIgnored", u"Mobile (i7-4) Processor", 100},
    {"UnclosedKeepsTheTail", u"intel(r core i5-2400", 115},
    {"UnclosedAfterClosedKeepsAll", u"Intel(R) Core(TM i7-4770", 140},
    {"NestedKeepsTextAfterFirstClose", u"i((x)7-4", 140},
    {"NonAsciiIsNoLetter", u"\u0141MD Athlon", 100},
    {"NonAsciiBesideFragment", u"Intel\u00AE Atom\u2122 CPU", 40},
    {"FragmentAtTheEndOf128Units", std::u16string(124, u'x') + u"ATOM", 40},
};

INSTANTIATE_TEST_SUITE_P(Cases, RateNameTest, testing::ValuesIn(kRateCases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace vellum
