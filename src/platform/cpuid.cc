// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// CPUID through the compiler's support, XGETBV as its opcode bytes (no
// -mxsave needed); both unavailable on non-x86 targets.
#include "platform/cpuid.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#define VELLUM_X86 1
#else
#define VELLUM_X86 0
#endif

namespace vellum::platform {

bool CpuidAvailable() noexcept {
#if VELLUM_X86
  // __get_cpuid_max tests the EFLAGS ID bit on 32-bit x86 before executing
  // CPUID, and reports 0 when the instruction is missing.
  return __get_cpuid_max(0, nullptr) != 0;
#else
  return false;
#endif
}

bool Cpuid(uint32_t leaf, uint32_t subleaf, CpuidRegs* regs) noexcept {
  *regs = CpuidRegs{0, 0, 0, 0};
#if VELLUM_X86
  if (!CpuidAvailable()) return false;
  __cpuid_count(leaf, subleaf, regs->eax, regs->ebx, regs->ecx, regs->edx);
  return true;
#else
  (void)leaf;
  (void)subleaf;
  return false;
#endif
}

bool ReadXcr0(uint64_t* value) noexcept {
  *value = 0;
#if VELLUM_X86
  uint32_t eax = 0, edx = 0;
  // xgetbv with ECX = 0.
  __asm__ volatile(".byte 0x0f, 0x01, 0xd0" : "=a"(eax), "=d"(edx) : "c"(0));
  *value = (static_cast<uint64_t>(edx) << 32) | eax;
  return true;
#else
  return false;
#endif
}

}  // namespace vellum::platform
