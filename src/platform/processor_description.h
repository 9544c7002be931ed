// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The operating system's facts about the processor: the CPUID probe, the logical processor
// count, and a read-only key describing the first processor (nominal clock and name).
#ifndef VELLUM_PLATFORM_PROCESSOR_DESCRIPTION_H_
#define VELLUM_PLATFORM_PROCESSOR_DESCRIPTION_H_

#include <cstddef>
#include <cstdint>

namespace vellum::platform {

struct OsProcessorKey;
struct ProcessorFacts;

// True when CPUID leaf 0 executes on this processor without faulting; always false on targets
// other than x86.
[[nodiscard]] bool ProbeCpuid() noexcept;

// The number of logical processors the system reports (at least 1); a test override may give
// any value.
[[nodiscard]] uint32_t LogicalProcessorCount() noexcept;

// A read-only view of the description of the first processor, the stand-in for its registry
// key. Values are read as stored and not checked for plausibility. In test builds a
// processor override (platform/processor_override.h) in force at Open answers instead of
// the system; it must outlive the open key.
class ProcessorKey {
 public:
  ProcessorKey() noexcept = default;
  ~ProcessorKey();
  ProcessorKey(const ProcessorKey&) = delete;
  ProcessorKey& operator=(const ProcessorKey&) = delete;

  // Opens the description; false when it is missing or cannot be read.
  [[nodiscard]] bool Open() noexcept;
  void Close() noexcept;

  // The stored nominal clock in MHz. False, leaving *mhz alone, when the key is not open or the
  // value is missing or does not fit 32 bits.
  [[nodiscard]] bool QueryClockMhz(uint32_t* mhz) const noexcept;

  // Copies at most `capacity` UTF-16 units of the stored name to `out` (not terminated) and
  // returns how many were copied: a longer name is cut. 0 when the key is not open or the
  // value is missing.
  [[nodiscard]] size_t QueryName(char16_t* out, size_t capacity) const noexcept;

 private:
  // The test override answering instead of the system; never set in the shipped library.
  const ProcessorFacts* overridden_ = nullptr;
  OsProcessorKey* os_ = nullptr;
};

}  // namespace vellum::platform

#endif  // VELLUM_PLATFORM_PROCESSOR_DESCRIPTION_H_
