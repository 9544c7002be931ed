// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Processor identification from the platform's processor description.
#include "cpu/identify_processor.h"

#include "platform/processor_description.h"
#include "platform/wide_string.h"

namespace vellum {

namespace {
constexpr uint32_t kMaxClockMhz = 5000;
constexpr uint32_t kDefaultClockMhz = 1500;
}  // namespace

void IdentifyProcessor(CpuDescription* description) noexcept {
  if (!platform::ProbeCpuid()) {
    description->cpuidAvailable = 0;
    return;
  }
  description->cpuidAvailable = 1;

  uint32_t rawClock = 0;
  {
    platform::ProcessorKey key;
    if (!key.Open() || !key.QueryClockMhz(&rawClock)) rawClock = 0;
  }
  // One unsigned comparison rejects both 0 (which wraps to UINT32_MAX) and anything above 5000.
  description->clockMhz = rawClock - 1 > kMaxClockMhz - 1 ? kDefaultClockMhz : rawClock;

  description->processorCount = static_cast<uint16_t>(platform::LogicalProcessorCount() & 0xFFFF);

  // One unit more than the longest name, always left zero as the terminator.
  char16_t name[kMaxProcessorNameUnits + 1] = {};
  {
    platform::ProcessorKey key;
    // The name is whatever text the buffer holds up to its first zero unit, so the copied count
    // is not needed; a failed open leaves the buffer empty.
    if (key.Open()) (void)key.QueryName(name, kMaxProcessorNameUnits);
  }
  description->name = platform::AllocWideString(name);
}

}  // namespace vellum
