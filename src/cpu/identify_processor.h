// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Processor identification: CPUID availability, nominal clock, logical processor count, name.
#ifndef VELLUM_CPU_IDENTIFY_PROCESSOR_H_
#define VELLUM_CPU_IDENTIFY_PROCESSOR_H_

#include <cstddef>
#include <cstdint>

namespace vellum {

// The facts IdentifyProcessor gathers. The caller zeroes the record before the call and
// releases `name` afterwards with platform::FreeWideString.
struct CpuDescription {
  // 1 when CPUID can be executed, else 0 (and nothing else is written).
  uint32_t cpuidAvailable;
  // The low 16 bits of the system's logical processor count.
  uint16_t processorCount;
  // The nominal clock in MHz, 1 to 5000; 1500 when the stored clock is missing or out of range.
  uint32_t clockMhz;
  // The stored name as an owned string from platform::AllocWideString, at most
  // kMaxProcessorNameUnits units; empty when the name or the whole description is missing,
  // null when CPUID is unavailable or memory ran out.
  char16_t* name;
};

inline constexpr size_t kMaxProcessorNameUnits = 127;

// Fills *description, which the caller has zeroed. Reports nothing else: the record is the
// whole result. A stored name longer than kMaxProcessorNameUnits is cut to that length.
void IdentifyProcessor(CpuDescription* description) noexcept;

}  // namespace vellum

#endif  // VELLUM_CPU_IDENTIFY_PROCESSOR_H_
