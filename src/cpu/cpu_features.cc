// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Processor-feature flags from CPUID register values.
#include "cpu/cpu_features.h"

#ifdef VELLUM_TEST_HOOKS
#include "platform/processor_override.h"
#endif

namespace vellum {
namespace {

constexpr uint32_t kExtBase = 0x80000000u;
constexpr int kOsxsaveBit = 27;  // leaf 1 ECX
// XCR0 bit 1: XMM state; bit 2: the upper halves of the YMM registers.
constexpr uint64_t kXcr0Ymm = 0x4u;
constexpr uint64_t kXcr0SseAndYmm = 0x2u | kXcr0Ymm;

inline uint8_t Bit(uint32_t reg, int bit) {
  return static_cast<uint8_t>((reg >> bit) & 1u);
}

inline bool HasStandardLeaf(const CpuidSnapshot& s, int32_t leaf) {
  return static_cast<int32_t>(s.leaf0.eax) >= leaf;
}

inline bool HasExtendedLeaf(const CpuidSnapshot& s, uint32_t leaf) {
  return s.extLeaf0.eax >= leaf;
}

}  // namespace

CpuidSnapshot ReadCpuidSnapshot() noexcept {
  CpuidSnapshot s{};
#ifdef VELLUM_TEST_HOOKS
  // A processor whose CPUID faults, as a test may make the thread's
  // processor facts say, reports no features.
  if (const platform::ProcessorFacts* facts = platform::ActiveProcessorOverride();
      facts && !facts->cpuidAvailable) {
    return s;
  }
#endif
  if (!platform::Cpuid(0, 0, &s.leaf0)) return s;
  (void)platform::Cpuid(kExtBase, 0, &s.extLeaf0);
  // CPUID answered leaf 0, so the calls below succeed.
  if (HasStandardLeaf(s, 1)) (void)platform::Cpuid(1, 0, &s.leaf1);
  // XGETBV faults unless the system has enabled it, which OSXSAVE reports.
  if (HasStandardLeaf(s, 1) && Bit(s.leaf1.ecx, kOsxsaveBit)) (void)platform::ReadXcr0(&s.xcr0);
#ifdef VELLUM_TEST_HOOKS
  // A test may make the thread's processor facts say the system does not.
  if (const platform::ProcessorFacts* facts = platform::ActiveProcessorOverride();
      facts && !facts->ymmStateSaved) {
    s.xcr0 &= ~kXcr0Ymm;
  }
#endif
  if (HasStandardLeaf(s, 7)) (void)platform::Cpuid(7, 0, &s.leaf7);
  if (HasExtendedLeaf(s, kExtBase + 1)) (void)platform::Cpuid(kExtBase + 1, 0, &s.extLeaf1);
  if (HasExtendedLeaf(s, kExtBase + 6)) (void)platform::Cpuid(kExtBase + 6, 0, &s.extLeaf6);
  return s;
}

CpuFeatures DecodeCpuFeatures(const CpuidSnapshot& s) noexcept {
  CpuFeatures f{};
  f.logicalProcessors = 1;
  f.cacheLineSize = 16;
  if (HasStandardLeaf(s, 1)) {
    const uint32_t ebx = s.leaf1.ebx;
    const uint32_t ecx = s.leaf1.ecx;
    const uint32_t edx = s.leaf1.edx;
    f.logicalProcessors = (ebx >> 16) & 0xFFu;
    f.mmx = Bit(edx, 23);
    f.fpu = Bit(edx, 0);
    f.htt = Bit(edx, 28);
    f.cmov = Bit(edx, 15);
    f.sse = Bit(edx, 25);
    f.sse2 = Bit(edx, 26);
    f.sse3 = Bit(ecx, 0);
    f.ssse3 = Bit(ecx, 9);
    f.sse41 = Bit(ecx, 19);
    f.sse42 = Bit(ecx, 20);
    f.aes = Bit(ecx, 25);
    f.avx = Bit(ecx, 28);
    f.fma3 = Bit(ecx, 12);
    f.osxsave = Bit(ecx, kOsxsaveBit);
    f.ymmState = static_cast<uint8_t>(f.osxsave && (s.xcr0 & kXcr0SseAndYmm) == kXcr0SseAndYmm);
  }
  if (HasStandardLeaf(s, 7)) {
    const uint32_t ebx = s.leaf7.ebx;
    f.sha = Bit(ebx, 29);
    f.avx2 = Bit(ebx, 5);
    f.avx512f = Bit(ebx, 16);
    f.avx512pf = Bit(ebx, 26);
    f.avx512er = Bit(ebx, 27);
    f.avx512cd = Bit(ebx, 28);
  }
  if (HasExtendedLeaf(s, kExtBase + 1)) {
    const uint32_t ecx = s.extLeaf1.ecx;
    f.sse4a = Bit(ecx, 6);
    f.xop = Bit(ecx, 11);
    f.fma4 = Bit(ecx, 16);
  }
  if (HasExtendedLeaf(s, kExtBase + 6)) f.cacheLineSize = s.extLeaf6.ecx & 0xFFu;
  return f;
}

CpuFeatures* ProbeCpuFeatures(CpuFeatures* features) noexcept {
  *features = DecodeCpuFeatures(ReadCpuidSnapshot());
  return features;
}

}  // namespace vellum
