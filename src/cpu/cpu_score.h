// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// CpuScore, which sorts the processor into a performance class from its name, clock and count.
#ifndef VELLUM_CPU_CPU_SCORE_H_
#define VELLUM_CPU_CPU_SCORE_H_

#include <cstddef>
#include <cstdint>

namespace vellum {

// Sorts the processor of this machine into one of the performance classes 100, 200, 500, 1000
// and 5000 (100 is the weakest). The fields hold the facts of the last GetScore call; they are
// zero (and the name empty) before the first one.
//
// Tests choose the facts GetScore sees with platform::ScopedProcessorOverride
// (platform/processor_override.h).
class CpuScore {
 public:
  static constexpr size_t kNameUnits = 129;

  CpuScore() noexcept;
  virtual ~CpuScore();

  // Identifies the processor anew (nothing is cached), overwrites clockMhz, processorCount and
  // name, and returns the performance class: 100, 200, 500, 1000 or 5000. Never fails: missing
  // facts degrade to defaults, and an unavailable CPUID gives class 100.
  [[nodiscard]] uint32_t GetScore() noexcept;

  // The combined rating of name, clock and processor count:
  // RateName() * (clock points adjusted by the count factor) / 100, in unsigned integers.
  [[nodiscard]] uint32_t RateSpeed() const noexcept;

  // The rating of `name` by its first matching name fragment; 100 when none matches.
  [[nodiscard]] uint32_t RateName() const noexcept;

  // Nominal clock in MHz: 1 to 5000 after an identification, 0 when CPUID was unavailable.
  uint32_t clockMhz;
  // Number of logical processors (a 16-bit count, zero-extended).
  uint32_t processorCount;
  // Processor name, at most 128 units, always zero-terminated (name[128] is always 0).
  char16_t name[kNameUnits];
};

}  // namespace vellum

#endif  // VELLUM_CPU_CPU_SCORE_H_
