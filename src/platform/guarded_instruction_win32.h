// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Instructions executed under an exception guard on Windows, to learn whether they fault.
#ifndef VELLUM_PLATFORM_GUARDED_INSTRUCTION_WIN32_H_
#define VELLUM_PLATFORM_GUARDED_INSTRUCTION_WIN32_H_

namespace vellum::platform {

enum class GuardedInstruction {
  kCpuidLeaf0,  // CPUID with EAX = 0
  kUndefined,   // UD2, which always raises an illegal-instruction exception
};

// Executes the instruction with a vectored exception handler installed that catches any
// exception it raises. True when it completed, false when it raised one.
[[nodiscard]] bool ExecutesWithoutFault(GuardedInstruction instruction) noexcept;

}  // namespace vellum::platform

#endif  // VELLUM_PLATFORM_GUARDED_INSTRUCTION_WIN32_H_
