// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The processor identification instruction (CPUID) and the read of the
// operating system's extended-state mask (XGETBV), the only place where the
// library executes them. On targets other than x86 neither is available.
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

// Reads extended control register 0 (XCR0: the register states the operating
// system saves on a context switch; bit 1 SSE, bit 2 the upper halves of
// YMM) into *value. Call it only when CPUID leaf 1 reports OSXSAVE (ECX bit
// 27): the instruction faults otherwise. Returns false, with *value 0, on
// targets without it.
bool ReadXcr0(uint64_t* value) noexcept;

}  // namespace vellum::platform

#endif  // VELLUM_PLATFORM_CPUID_H_
