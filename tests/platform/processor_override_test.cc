// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Tests of the processor-facts override: what the key reports, nesting and per-thread scope.
#include "platform/processor_override.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/processor_description.h"

namespace vellum::platform {
namespace {

// Installs chosen processor facts for a scope and checks that ProbeCpuid, LogicalProcessorCount
// and ProcessorKey answer from them. An override lasts as long as its object, so the tests hold it
// in a named local while they make their calls. An inner override hides the outer one, and another
// thread sees neither.
TEST(ProcessorOverrideTest, KeyReportsTheChosenFacts) {
  const ScopedProcessorOverride facts({.clockMhz = 5001, .name = u"Intel", .logicalProcessors = 3});
  EXPECT_TRUE(ProbeCpuid());
  EXPECT_EQ(LogicalProcessorCount(), 3u);
  ProcessorKey key;
  ASSERT_TRUE(key.Open());
  uint32_t mhz = 0;
  ASSERT_TRUE(key.QueryClockMhz(&mhz));
  EXPECT_EQ(mhz, 5001u);
  // An exact-size buffer: the cut name must not be written past its capacity.
  std::vector<char16_t> name(3);
  // The result counts the units written, not the name's full five, and no terminator takes one of
  // the three.
  ASSERT_EQ(key.QueryName(name.data(), name.size()), 3u);
  EXPECT_EQ(std::u16string(name.data(), 3), u"Int");
}

TEST(ProcessorOverrideTest, MissingKeyAndValuesReportNothing) {
  {
    const ScopedProcessorOverride facts({.keyPresent = false, .clockMhz = 3000, .name = u"Intel"});
    ProcessorKey key;
    EXPECT_FALSE(key.Open());
    uint32_t mhz = 77;
    EXPECT_FALSE(key.QueryClockMhz(&mhz));
    EXPECT_EQ(mhz, 77u);
    char16_t name[4] = {};
    EXPECT_EQ(key.QueryName(name, 4), 0u);
  }
  // Default facts still let the key open but hold no values, unlike the missing key above.
  const ScopedProcessorOverride facts({});
  ProcessorKey key;
  ASSERT_TRUE(key.Open());
  uint32_t mhz = 77;
  EXPECT_FALSE(key.QueryClockMhz(&mhz));
  EXPECT_EQ(mhz, 77u);
  char16_t name[4] = {};
  EXPECT_EQ(key.QueryName(name, 4), 0u);
}

TEST(ProcessorOverrideTest, NestsAndStaysOnItsThread) {
  ASSERT_EQ(ActiveProcessorOverride(), nullptr);
  {
    const ScopedProcessorOverride outer({.logicalProcessors = 2});
    {
      const ScopedProcessorOverride inner({.cpuidAvailable = false, .logicalProcessors = 5});
      EXPECT_FALSE(ProbeCpuid());
      EXPECT_EQ(LogicalProcessorCount(), 5u);
      const ProcessorFacts* seenElsewhere = ActiveProcessorOverride();
      ASSERT_NE(seenElsewhere, nullptr);
      // The pointer starts non-null, so null afterwards can only come from the new thread's write,
      // which join completes before the check.
      std::thread([&seenElsewhere] { seenElsewhere = ActiveProcessorOverride(); }).join();
      EXPECT_EQ(seenElsewhere, nullptr);
    }
    // Ending the inner scope restores the outer facts instead of clearing them.
    EXPECT_TRUE(ProbeCpuid());
    EXPECT_EQ(LogicalProcessorCount(), 2u);
  }
  EXPECT_EQ(ActiveProcessorOverride(), nullptr);
}

}  // namespace
}  // namespace vellum::platform
