// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Test hook that replaces the operating system's processor facts on the calling thread,
// compiled into the test and fuzz builds only.
#ifndef VELLUM_PLATFORM_PROCESSOR_OVERRIDE_H_
#define VELLUM_PLATFORM_PROCESSOR_OVERRIDE_H_

#include <cstdint>
#include <optional>

#ifndef VELLUM_TEST_HOOKS
#error "the processor override exists in test builds only"
#endif

namespace vellum::platform {

// The processor facts as the operating system would offer them. The defaults describe a
// processor on which CPUID works, whose description exists but holds neither a clock nor a
// name value, with one logical processor.
struct ProcessorFacts {
  // false: executing CPUID faults.
  bool cpuidAvailable = true;
  // false: the processor description is missing altogether (no clock, no name).
  bool keyPresent = true;
  // The stored nominal clock value in MHz, passed on unchecked; empty: the value is missing.
  std::optional<uint32_t> clockMhz = std::nullopt;
  // The stored name, zero-terminated, of any length; null: the value is missing. Not copied:
  // it must outlive the override.
  const char16_t* name = nullptr;
  // What the system reports as the number of logical processors.
  uint32_t logicalProcessors = 1;
  // false: the system does not save the upper halves of the YMM registers
  // (XGETBV reports XCR0 without bit 2), so AVX2 code must not run.
  bool ymmStateSaved = true;
};

// While alive, makes the processor identification of the calling thread see `facts` instead of
// the operating system's. Overrides nest; destruction restores the previous state. Other
// threads are not affected.
//
// Facts that give each performance class of CpuScore::GetScore:
//   {.cpuidAvailable = false}                         class 100 (CPUID faults)
//   {.clockMhz = 1600}                                class 200
//   {.clockMhz = 1875, .logicalProcessors = 2}        class 500
//   {.clockMhz = 3000, .logicalProcessors = 2}        class 1000
//   {.clockMhz = 3675, .logicalProcessors = 2}        class 5000
// for example:
//   vellum::platform::ScopedProcessorOverride weakest({.cpuidAvailable = false});
class ScopedProcessorOverride {
 public:
  explicit ScopedProcessorOverride(const ProcessorFacts& facts) noexcept;
  ~ScopedProcessorOverride();
  ScopedProcessorOverride(const ScopedProcessorOverride&) = delete;
  ScopedProcessorOverride& operator=(const ScopedProcessorOverride&) = delete;

 private:
  ProcessorFacts facts_;
  const ProcessorFacts* previous_;
};

// The facts in force on the calling thread, or null when the operating system answers.
[[nodiscard]] const ProcessorFacts* ActiveProcessorOverride() noexcept;

}  // namespace vellum::platform

#endif  // VELLUM_PLATFORM_PROCESSOR_OVERRIDE_H_
