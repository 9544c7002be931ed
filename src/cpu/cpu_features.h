// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The processor-feature record, its decoding from recorded CPUID register
// values, and the probe that reads them.
#ifndef VELLUM_CPU_CPU_FEATURES_H_
#define VELLUM_CPU_CPU_FEATURES_H_

#include <cstdint>

#include "platform/cpuid.h"

namespace vellum {

// Flags are 1 when the feature's CPUID bit is set, else 0. The library
// consults sse2, and avx2 together with avx and ymmState.
struct CpuFeatures {
  uint32_t logicalProcessors;  // leaf 1 EBX bits 16..23; 1 without leaf 1
  uint32_t cacheLineSize;      // leaf 0x80000006 ECX bits 0..7 (L2 line); 16 without it
  uint8_t mmx;                 // leaf 1 EDX bit 23
  uint8_t fpu;                 // leaf 1 EDX bit 0
  uint8_t htt;                 // leaf 1 EDX bit 28
  uint8_t cmov;                // leaf 1 EDX bit 15
  uint8_t sse;                 // leaf 1 EDX bit 25
  uint8_t sse2;                // leaf 1 EDX bit 26
  uint8_t sse3;                // leaf 1 ECX bit 0
  uint8_t ssse3;               // leaf 1 ECX bit 9
  uint8_t sse41;               // leaf 1 ECX bit 19
  uint8_t sse42;               // leaf 1 ECX bit 20
  uint8_t sse4a;               // leaf 0x80000001 ECX bit 6
  uint8_t aes;                 // leaf 1 ECX bit 25
  uint8_t sha;                 // leaf 7 sub-leaf 0 EBX bit 29
  uint8_t avx;                 // leaf 1 ECX bit 28
  uint8_t osxsave;             // leaf 1 ECX bit 27: XGETBV may be executed
  uint8_t ymmState;            // osxsave and XCR0 bits 1 and 2: the system saves YMM
  uint8_t xop;                 // leaf 0x80000001 ECX bit 11
  uint8_t fma3;                // leaf 1 ECX bit 12
  uint8_t fma4;                // leaf 0x80000001 ECX bit 16
  uint8_t avx2;                // leaf 7 EBX bit 5
  uint8_t avx512f;             // leaf 7 EBX bit 16
  uint8_t avx512pf;            // leaf 7 EBX bit 26
  uint8_t avx512er;            // leaf 7 EBX bit 27
  uint8_t avx512cd;            // leaf 7 EBX bit 28
};

// Register values of the CPUID leaves the features come from. A leaf that
// was not read holds zeros.
struct CpuidSnapshot {
  platform::CpuidRegs leaf0;  // EAX: highest standard leaf
  platform::CpuidRegs leaf1;
  platform::CpuidRegs leaf7;     // sub-leaf 0
  platform::CpuidRegs extLeaf0;  // 0x80000000, EAX: highest extended leaf
  platform::CpuidRegs extLeaf1;  // 0x80000001
  platform::CpuidRegs extLeaf6;  // 0x80000006
  uint64_t xcr0;                 // XGETBV(0), read only when leaf 1 reports OSXSAVE
};

// Reads the leaves of a snapshot, each only when leaf 0 or 0x80000000 says
// the processor has it (all zeros without CPUID, or while the calling
// thread's processor override says CPUID faults).
[[nodiscard]] CpuidSnapshot ReadCpuidSnapshot() noexcept;

// The features a snapshot describes. Leaf 1 counts when the highest standard
// leaf, taken as signed, is at least 1, leaf 7 when it is at least 7; leaf
// 0x80000001 and 0x80000006 when the highest extended leaf, unsigned, is at
// least their number. Fields of missing leaves keep their defaults. xcr0
// counts only with osxsave.
[[nodiscard]] CpuFeatures DecodeCpuFeatures(const CpuidSnapshot& snapshot) noexcept;

// Fills *features from this processor's CPUID and returns features.
CpuFeatures* ProbeCpuFeatures(CpuFeatures* features) noexcept;

}  // namespace vellum

#endif  // VELLUM_CPU_CPU_FEATURES_H_
