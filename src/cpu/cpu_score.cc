// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// CpuScore: clock bands, processor-count factors and the performance class thresholds.
#include "cpu/cpu_score.h"

#include <algorithm>

#include "cpu/identify_processor.h"
#include "cpu/name_rating.h"
#include "platform/wide_string.h"

namespace vellum {

namespace {

struct ClockBand {
  uint32_t minMhz;
  uint32_t points;
};

// Descending minimums; the first band at or below the clock gives the points, a clock below
// 975 MHz earns none.
constexpr ClockBand kClockBandTable[] = {
    {3675, 30}, {3375, 27}, {3075, 24}, {2775, 21}, {2475, 19},
    {2175, 17}, {1875, 15}, {1575, 13}, {1275, 10}, {975, 7},
};
static_assert(sizeof kClockBandTable / sizeof kClockBandTable[0] == 10);

uint32_t ClockPoints(uint32_t clockMhz) {
  for (const ClockBand& band : kClockBandTable) {
    if (band.minMhz <= clockMhz) return band.points;
  }
  return 0;
}

// Fractional factors are applied in double precision and truncated toward zero:
// 13 points with 6 processors give 58.5, hence 58.
uint32_t AdjustForProcessorCount(uint32_t points, uint32_t processorCount) {
  if (processorCount >= 6) return static_cast<uint32_t>(points * 4.5);
  if (processorCount >= 4) return static_cast<uint32_t>(points * 3.5);
  if (processorCount == 3) return static_cast<uint32_t>(points * 2.5);
  if (processorCount == 2) return points * 2;
  return points;
}

constexpr size_t kMaxCopiedNameUnits = CpuScore::kNameUnits - 1;

}  // namespace

CpuScore::CpuScore() noexcept : clockMhz(0), processorCount(0), name{} {}

CpuScore::~CpuScore() = default;

uint32_t CpuScore::GetScore() noexcept {
  CpuDescription description{};
  IdentifyProcessor(&description);
  clockMhz = description.clockMhz;
  processorCount = description.processorCount;

  std::fill(name, name + kNameUnits, u'\0');
  const size_t units =
      std::min<size_t>(platform::WideStringLength(description.name), kMaxCopiedNameUnits);
  std::copy(description.name, description.name + units, name);
  platform::FreeWideString(description.name);

  const uint32_t rating = RateSpeed();
  if (rating >= 55) return 5000;
  if (rating >= 35) return 1000;
  if (rating >= 20) return 500;
  if (rating >= 12) return 200;
  return 100;
}

uint32_t CpuScore::RateSpeed() const noexcept {
  const uint32_t points = AdjustForProcessorCount(ClockPoints(clockMhz), processorCount);
  return RateName() * points / 100;
}

uint32_t CpuScore::RateName() const noexcept {
  char text[kNameTextBytes];
  CleanProcessorName(name, kNameUnits, text);
  return RateCleanedName(text);
}

}  // namespace vellum
