// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The processor identification instruction (CPUID), the only place where the
// library executes it. On targets other than x86 it is never available.
#ifndef VELLUM_PLATFORM_CPUID_H_
#define VELLUM_PLATFORM_CPUID_H_

#include <cstdint>

namespace vellum::platform {

struct CpuidRegs {
  uint32_t eax;
  uint32_t ebx;
  uint32_t ecx;
  uint32_t edx;
};

// True when CPUID can be executed on this processor and build.
[[nodiscard]] bool CpuidAvailable() noexcept;

// Executes CPUID for (leaf, subleaf) into *regs. Returns false, with *regs
// zeroed, when CPUID is not available.
bool Cpuid(uint32_t leaf, uint32_t subleaf, CpuidRegs* regs) noexcept;

}  // namespace vellum::platform

#endif  // VELLUM_PLATFORM_CPUID_H_
