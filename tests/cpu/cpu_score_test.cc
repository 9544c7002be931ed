// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Tests of CpuScore: clock bands and count factors, class thresholds, and the fields GetScore
// stores, on processor facts chosen through the override.
#include "cpu/cpu_score.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>

#include "platform/processor_override.h"

namespace vellum {
namespace {

using platform::ProcessorFacts;
using platform::ScopedProcessorOverride;

// The first two members are stored in a CpuScore by hand; `rating` is what RateSpeed must make of
// them.
struct SpeedCase {
  uint32_t clockMhz;
  uint32_t processorCount;
  uint32_t rating;
};

// With an empty name (rated 100) the combined rating equals the adjusted clock points.
TEST(RateSpeedTest, ClockBandsAndCountFactors) {
  // A band's points hold until the next band starts: 974 MHz gives 0, 975 gives 7, 1274 still 7
  // and 1275 gives 10. The expected values fit count factors of 2 for two processors, 2.5 for
  // three, 3.5 for four or five and 4.5 from six up, with the fraction dropped: 13 x 2.5 = 32.5
  // becomes 32. A count of 0 rates like 1.
  const SpeedCase cases[] = {
      {0, 8, 0},           {974, 1, 0},   {975, 1, 7},   {1274, 1, 7},  {1275, 1, 10},
      {1575, 1, 13},       {1875, 1, 15}, {2175, 1, 17}, {2475, 1, 19}, {2775, 1, 21},
      {3075, 1, 24},       {3375, 1, 27}, {3674, 1, 27}, {3675, 1, 30}, {5000, 1, 30},
      {UINT32_MAX, 1, 30}, {1600, 0, 13}, {1600, 2, 26}, {975, 3, 17},  {1600, 3, 32},
      {1600, 4, 45},       {1600, 5, 45}, {1600, 6, 58}, {1600, 7, 58}, {3675, 6, 135},
      {3675, 65535, 135},
  };
  for (const SpeedCase& c : cases) {
    // A new object per case keeps the name empty. GetScore is not called, so no processor facts
    // enter the result.
    CpuScore score;
    score.clockMhz = c.clockMhz;
    score.processorCount = c.processorCount;
    EXPECT_EQ(score.RateSpeed(), c.rating)
        << c.clockMhz << " MHz, " << c.processorCount << " processors";
  }
}

// Given facts, with the combined rating and the class they must lead to.
struct ScoreCase {
  const char* label;
  ProcessorFacts facts;
  uint32_t rating;
  uint32_t performanceClass;
};

// Test listings name the case, not the bytes of the record.
void PrintTo(const ScoreCase& c, std::ostream* os) { *os << c.label; }

class GetScoreTest : public testing::TestWithParam<ScoreCase> {};

// The Rating cases sit on both sides of each class limit: 11 and 12, 19 and 20, 34 and 35, 54 and
// 55. Moving a limit by one breaks a case.
TEST_P(GetScoreTest, ClassFromTheCombinedRating) {
  const ScoreCase& c = GetParam();
  // Must exist before GetScore runs, and it stays in force until the end of the test.
  const ScopedProcessorOverride facts(c.facts);
  CpuScore score;
  // GetScore has to come first because it stores the fields that RateSpeed reads; on the fresh
  // object the rating would not describe this case.
  EXPECT_EQ(score.GetScore(), c.performanceClass);
  EXPECT_EQ(score.RateSpeed(), c.rating);
}

// WorkedCoreI7 traced: 3392 MHz gives 27 points, eight processors make it 27 x 4.5 = 121, and the
// name's 140 per cent gives 169. WorkedAtom is 13 x 2 = 26, cut to 10 by 40 per cent. "Core(TM)2
// Duo" counts as 100 per cent, so 21 x 2 stays 42, whereas the spelling "Core 2 Duo" in Rating11
// earns 110.
const ScoreCase kScoreCases[] = {
    {"WorkedCoreI7",
     {.clockMhz = 3392, .name = u"Intel(R) Core(TM) i7-4xxx CPU", .logicalProcessors = 8},
     169,
     5000},
    {"WorkedAtom",
     {.clockMhz = 1600, .name = u"Intel(R) Atom(TM) CPU N270", .logicalProcessors = 2},
     10,
     100},
    {"WorkedCore2Duo",
     {.clockMhz = 3000, .name = u"Intel(R) Core(TM)2 Duo CPU E8400", .logicalProcessors = 2},
     42,
     1000},
    {"CpuidFaults",
     {.cpuidAvailable = false,
      .clockMhz = 3392,
      .name = u"Intel(R) Core(TM) i7-4xxx CPU",
      .logicalProcessors = 8},
     0,
     100},
    {"KeyMissingUsesDefaultClock", {.keyPresent = false, .logicalProcessors = 2}, 20, 500},
    // 110 x 10 / 100 = 11.
    {"Rating11", {.clockMhz = 1275, .name = u"Intel Core 2 Duo"}, 11, 100},
    // 40 x 30 / 100 = 12.
    {"Rating12", {.clockMhz = 3675, .name = u"Intel Atom"}, 12, 200},
    {"Rating19", {.clockMhz = 2475}, 19, 200},
    {"Rating20", {.clockMhz = 1275, .logicalProcessors = 2}, 20, 500},
    {"Rating34", {.clockMhz = 2175, .logicalProcessors = 2}, 34, 500},
    {"Rating35", {.clockMhz = 1275, .logicalProcessors = 4}, 35, 1000},
    {"Rating54", {.clockMhz = 3375, .logicalProcessors = 2}, 54, 1000},
    // 115 x 48 / 100 = 55.2.
    {"Rating55",
     {.clockMhz = 3075, .name = u"Intel(R) Core(TM) i5-2400", .logicalProcessors = 2},
     55,
     5000},
    // The facts listed with ScopedProcessorOverride for forcing each class.
    {"ForcedClass100", {.cpuidAvailable = false}, 0, 100},
    {"ForcedClass200", {.clockMhz = 1600}, 13, 200},
    {"ForcedClass500", {.clockMhz = 1875, .logicalProcessors = 2}, 30, 500},
    {"ForcedClass1000", {.clockMhz = 3000, .logicalProcessors = 2}, 42, 1000},
    {"ForcedClass5000", {.clockMhz = 3675, .logicalProcessors = 2}, 60, 5000},
};

// Labels become part of the test names, so GoogleTest needs them unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, GetScoreTest, testing::ValuesIn(kScoreCases),
                         [](const auto& info) { return std::string(info.param.label); });

// Reads up to the first zero unit, so it relies on the stored name being terminated.
std::u16string NameOf(const CpuScore& score) {
  return std::u16string(score.name);
}

// Checks from `from` to the end of the array, which exposes remains of an earlier, longer name
// that NameOf would not show.
bool TailIsZero(const CpuScore& score, size_t from) {
  for (size_t i = from; i < CpuScore::kNameUnits; ++i) {
    if (score.name[i] != u'\0') return false;
  }
  return true;
}

TEST(GetScoreFieldsTest, EveryCallOverwritesTheFields) {
  const std::u16string longName(127, u'x');
  // One object serves all three blocks on purpose: each call must replace what the previous one
  // stored.
  CpuScore score;
  {
    const ScopedProcessorOverride facts(
        {.clockMhz = 2000, .name = longName.c_str(), .logicalProcessors = 70000});
    (void)score.GetScore();  // Only the stored fields are checked here.
    EXPECT_EQ(score.clockMhz, 2000u);
    // Only the low 16 bits of the count are kept, so 70000 becomes 4464.
    EXPECT_EQ(score.processorCount, 70000u - 65536u);
    EXPECT_EQ(NameOf(score), longName);
    EXPECT_TRUE(TailIsZero(score, 127));
  }
  {
    const ScopedProcessorOverride facts(
        {.clockMhz = 3000, .name = u"Intel", .logicalProcessors = 4});
    (void)score.GetScore();
    EXPECT_EQ(score.clockMhz, 3000u);
    EXPECT_EQ(score.processorCount, 4u);
    EXPECT_EQ(NameOf(score), u"Intel");
    // "Intel" takes 5 units; everything behind it held an x after the first block and must now be
    // zero.
    EXPECT_TRUE(TailIsZero(score, 5));
  }
  {
    const ScopedProcessorOverride facts({.cpuidAvailable = false, .name = u"Intel"});
    (void)score.GetScore();
    // Without CPUID the old 3000 MHz, count of 4 and name must be cleared, not left in place.
    EXPECT_EQ(score.clockMhz, 0u);
    EXPECT_EQ(score.processorCount, 0u);
    EXPECT_TRUE(TailIsZero(score, 0));
  }
}

TEST(GetScoreSystemTest, GivesOneOfTheClasses) {
  // An override left active by another test would replace this machine's facts.
  ASSERT_EQ(platform::ActiveProcessorOverride(), nullptr);
  CpuScore score;
  const uint32_t performanceClass = score.GetScore();
  EXPECT_TRUE(performanceClass == 100 || performanceClass == 200 || performanceClass == 500 ||
              performanceClass == 1000 || performanceClass == 5000)
      << performanceClass;
  // The last unit is reserved for the terminator, whatever the length of the machine's name.
  EXPECT_EQ(score.name[CpuScore::kNameUnits - 1], u'\0');
}

}  // namespace
}  // namespace vellum
