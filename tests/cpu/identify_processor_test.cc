// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Tests of IdentifyProcessor on chosen processor facts, and once on this machine's own.
#include "cpu/identify_processor.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>

#include "base/allocation_failure.h"
#include "base/allocator.h"
#include "platform/processor_override.h"
#include "platform/wide_string.h"

namespace vellum {
namespace {

using platform::ProcessorFacts;
using platform::ScopedProcessorOverride;

// "abc...zabc..." of `units` units, so that a cut at any length is visible.
std::u16string Letters(size_t units) {
  std::u16string text;
  // The alphabet repeats every 26 units, so neighbouring units always differ: 127 units end in
  // 'w', and the 128th would be 'x'.
  for (size_t i = 0; i < units; ++i) text.push_back(static_cast<char16_t>(u'a' + i % 26));
  return text;
}

// These strings must be defined before the case table and outlive it, because the table keeps
// pointers from c_str().
const std::u16string kName127 = Letters(127);
const std::u16string kName128 = Letters(128);
const std::u16string kName130 = Letters(130);

// The description holds a pointer, so it must be non-null and terminated before this is called.
std::u16string NameOf(const CpuDescription& description) {
  return std::u16string(description.name, platform::WideStringLength(description.name));
}

// The facts go in; the remaining members are the description expected back.
struct IdentifyCase {
  const char* label;
  ProcessorFacts facts;
  uint32_t clockMhz;
  uint16_t processorCount;
  std::u16string name;
};

// Test listings name the case, not the bytes of the record.
void PrintTo(const IdentifyCase& c, std::ostream* os) { *os << c.label; }

class IdentifyProcessorTest : public testing::TestWithParam<IdentifyCase> {};

TEST_P(IdentifyProcessorTest, FillsTheDescription) {
  const IdentifyCase& c = GetParam();
  // Has to be in place before IdentifyProcessor reads the facts.
  const ScopedProcessorOverride facts(c.facts);
  CpuDescription description{};
  IdentifyProcessor(&description);
  EXPECT_EQ(description.cpuidAvailable, 1u);
  EXPECT_EQ(description.clockMhz, c.clockMhz);
  EXPECT_EQ(description.processorCount, c.processorCount);
  // Fatal, because the checks below read through the pointer.
  ASSERT_NE(description.name, nullptr);
  EXPECT_EQ(NameOf(description), c.name);
  EXPECT_EQ(description.name[platform::WideStringLength(description.name)], u'\0');
  // The name is allocated for the caller, who has to release it with this function.
  platform::FreeWideString(description.name);
}

// Clocks from 1 to 5000 are kept; 0, 5001 and a missing value all become 1500. A missing key loses
// the clock and the name but not the processor count, which stays 8. Names are cut to 127 units,
// and counts keep 16 bits, so 65539 gives 3 and 65536 gives 0.
const IdentifyCase kIdentifyCases[] = {
    {"Clock0", {.clockMhz = 0, .name = u"Intel"}, 1500, 1, u"Intel"},
    {"Clock1", {.clockMhz = 1}, 1, 1, u""},
    {"Clock5000", {.clockMhz = 5000}, 5000, 1, u""},
    {"Clock5001", {.clockMhz = 5001}, 1500, 1, u""},
    {"ClockMax", {.clockMhz = UINT32_MAX}, 1500, 1, u""},
    {"ClockMissing", {.name = u"Intel"}, 1500, 1, u"Intel"},
    {"KeyMissing",
     {.keyPresent = false, .clockMhz = 3000, .name = u"Intel", .logicalProcessors = 8},
     1500,
     8,
     u""},
    {"NameMissing", {.clockMhz = 2000, .logicalProcessors = 4}, 2000, 4, u""},
    {"Name127Whole", {.clockMhz = 2000, .name = kName127.c_str()}, 2000, 1, kName127},
    {"Name128Cut", {.clockMhz = 2000, .name = kName128.c_str()}, 2000, 1, kName127},
    {"Name130Cut", {.clockMhz = 2000, .name = kName130.c_str()}, 2000, 1, kName127},
    {"CountLow16Bits", {.clockMhz = 2000, .logicalProcessors = 65536 + 3}, 2000, 3, u""},
    {"Count65536IsZero", {.clockMhz = 2000, .logicalProcessors = 65536}, 2000, 0, u""},
};

INSTANTIATE_TEST_SUITE_P(Cases, IdentifyProcessorTest, testing::ValuesIn(kIdentifyCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(IdentifyProcessorFailureTest, FaultingCpuidWritesOnlyTheFlag) {
  const ScopedProcessorOverride facts(
      {.cpuidAvailable = false, .clockMhz = 3000, .name = u"Intel", .logicalProcessors = 8});
  // Sentinels instead of zeros show that no other field is written.
  char16_t sentinelName[] = u"sentinel";
  // The order is flag, processor count, clock, name. The flag starts at 7 so that a written 0 can
  // be told from an untouched field.
  CpuDescription description{7, 9, 777, sentinelName};
  IdentifyProcessor(&description);
  EXPECT_EQ(description.cpuidAvailable, 0u);
  EXPECT_EQ(description.processorCount, 9u);
  EXPECT_EQ(description.clockMhz, 777u);
  // Compares the pointers, not the text. The name is a local array here, so it must not be freed.
  EXPECT_EQ(description.name, sentinelName);
}

TEST(IdentifyProcessorFailureTest, OutOfMemoryLeavesTheNameAbsent) {
  const ScopedProcessorOverride facts({.clockMhz = 3000, .name = u"Intel", .logicalProcessors = 8});
  CpuDescription description{};
  // Makes the next allocation fail. The override is set up beforehand and the hook is switched off
  // again right after the call, so that only IdentifyProcessor meets the failure.
  base::FailAllocationAfter(0);
  IdentifyProcessor(&description);
  base::FailAllocationAfter(-1);
  // A failed name allocation is not reported through the flag: the clock and count are still
  // filled in, and callers must check the name for null.
  EXPECT_EQ(description.cpuidAvailable, 1u);
  EXPECT_EQ(description.clockMhz, 3000u);
  EXPECT_EQ(description.processorCount, 8u);
  EXPECT_EQ(description.name, nullptr);
}

// This machine's own facts: only what holds on every machine is checked.
TEST(IdentifyProcessorSystemTest, GivesASaneDescription) {
  // With an override active the facts would not be this machine's own.
  ASSERT_EQ(platform::ActiveProcessorOverride(), nullptr);
  CpuDescription description{};
  IdentifyProcessor(&description);
  if (description.cpuidAvailable == 0) {
    // Targets without CPUID stop at the probe.
    EXPECT_EQ(description.clockMhz, 0u);
    EXPECT_EQ(description.processorCount, 0u);
    EXPECT_EQ(description.name, nullptr);
    return;
  }
  EXPECT_EQ(description.cpuidAvailable, 1u);
  // These bounds hold on any machine, because clocks outside 1 to 5000 are replaced by 1500.
  EXPECT_GE(description.clockMhz, 1u);
  EXPECT_LE(description.clockMhz, 5000u);
  EXPECT_GE(description.processorCount, 1u);
  ASSERT_NE(description.name, nullptr);
  // An unreadable name still gives an allocated empty string, so the lower bound is zero units and
  // the pointer must be freed in any case.
  EXPECT_LE(platform::WideStringLength(description.name), kMaxProcessorNameUnits);
  platform::FreeWideString(description.name);
}

}  // namespace
}  // namespace vellum
