// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Tests of the processor-feature decoding from recorded CPUID registers,
// and of the probe on this machine.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <fstream>
#include <string>

#include "cpu/cpu_features.h"

namespace vellum {
namespace {

using platform::CpuidRegs;

enum Reg { EBX, ECX, EDX };

// Where each flag comes from: snapshot leaf, register, bit.
struct FlagSource {
  const char* name;
  uint8_t CpuFeatures::*flag;
  CpuidRegs CpuidSnapshot::*leaf;
  Reg reg;
  int bit;
};

const FlagSource kFlags[] = {
    {"mmx", &CpuFeatures::mmx, &CpuidSnapshot::leaf1, EDX, 23},
    {"fpu", &CpuFeatures::fpu, &CpuidSnapshot::leaf1, EDX, 0},
    {"htt", &CpuFeatures::htt, &CpuidSnapshot::leaf1, EDX, 28},
    {"cmov", &CpuFeatures::cmov, &CpuidSnapshot::leaf1, EDX, 15},
    {"sse", &CpuFeatures::sse, &CpuidSnapshot::leaf1, EDX, 25},
    {"sse2", &CpuFeatures::sse2, &CpuidSnapshot::leaf1, EDX, 26},
    {"sse3", &CpuFeatures::sse3, &CpuidSnapshot::leaf1, ECX, 0},
    {"ssse3", &CpuFeatures::ssse3, &CpuidSnapshot::leaf1, ECX, 9},
    {"sse41", &CpuFeatures::sse41, &CpuidSnapshot::leaf1, ECX, 19},
    {"sse42", &CpuFeatures::sse42, &CpuidSnapshot::leaf1, ECX, 20},
    {"sse4a", &CpuFeatures::sse4a, &CpuidSnapshot::extLeaf1, ECX, 6},
    {"aes", &CpuFeatures::aes, &CpuidSnapshot::leaf1, ECX, 25},
    {"sha", &CpuFeatures::sha, &CpuidSnapshot::leaf7, EBX, 29},
    {"avx", &CpuFeatures::avx, &CpuidSnapshot::leaf1, ECX, 28},
    {"osxsave", &CpuFeatures::osxsave, &CpuidSnapshot::leaf1, ECX, 27},
    {"xop", &CpuFeatures::xop, &CpuidSnapshot::extLeaf1, ECX, 11},
    {"fma3", &CpuFeatures::fma3, &CpuidSnapshot::leaf1, ECX, 12},
    {"fma4", &CpuFeatures::fma4, &CpuidSnapshot::extLeaf1, ECX, 16},
    {"avx2", &CpuFeatures::avx2, &CpuidSnapshot::leaf7, EBX, 5},
    {"avx512f", &CpuFeatures::avx512f, &CpuidSnapshot::leaf7, EBX, 16},
    {"avx512pf", &CpuFeatures::avx512pf, &CpuidSnapshot::leaf7, EBX, 26},
    {"avx512er", &CpuFeatures::avx512er, &CpuidSnapshot::leaf7, EBX, 27},
    {"avx512cd", &CpuFeatures::avx512cd, &CpuidSnapshot::leaf7, EBX, 28},
};

uint32_t* Register(CpuidRegs* regs, Reg reg) {
  return reg == EBX ? &regs->ebx : reg == ECX ? &regs->ecx : &regs->edx;
}

// A snapshot that has every leaf.
CpuidSnapshot AllLeaves() {
  CpuidSnapshot s{};
  s.leaf0.eax = 0x16;
  s.extLeaf0.eax = 0x80000008u;
  return s;
}

// Each flag answers to its own bit and to no other: one bit set at a time.
TEST(DecodeCpuFeatures, EachFlagReadsItsOwnBit) {
  for (const FlagSource& source : kFlags) {
    SCOPED_TRACE(source.name);
    CpuidSnapshot s = AllLeaves();
    *Register(&(s.*source.leaf), source.reg) = 1u << source.bit;
    const CpuFeatures f = DecodeCpuFeatures(s);
    for (const FlagSource& other : kFlags) {
      EXPECT_EQ(f.*other.flag, &other == &source ? 1 : 0) << other.name;
    }
    // All other bits of the same register set: the flag alone stays clear.
    CpuidSnapshot inverse = AllLeaves();
    for (const FlagSource& other : kFlags) {
      *Register(&(inverse.*other.leaf), other.reg) = 0xFFFFFFFFu;
    }
    *Register(&(inverse.*source.leaf), source.reg) &= ~(1u << source.bit);
    EXPECT_EQ(DecodeCpuFeatures(inverse).*source.flag, 0);
  }
}

// A recorded answer of a processor with SSE2, AVX2 and the AMD extensions,
// 16 logical processors and 64-byte L2 lines.
TEST(DecodeCpuFeatures, RecordedProcessor) {
  CpuidSnapshot s{};
  s.leaf0 = {0x0000000D, 0x68747541, 0x444D4163, 0x69746E65};
  s.leaf1 = {0x00A20F12, 0x00100800, 0x7ED8320B, 0x178BFBFF};
  s.leaf7 = {0x00000000, 0x219C97A9, 0x0040068C, 0x00000010};
  s.extLeaf0 = {0x80000020, 0x68747541, 0x444D4163, 0x69746E65};
  s.extLeaf1 = {0x00A20F12, 0x20000000, 0x75C237FF, 0x2FD3FBFF};
  s.extLeaf6 = {0x48002200, 0x68004200, 0x02006140, 0x00009140};
  const CpuFeatures f = DecodeCpuFeatures(s);
  EXPECT_EQ(f.logicalProcessors, 16u);
  EXPECT_EQ(f.cacheLineSize, 64u);
  EXPECT_EQ(f.fpu, 1);
  EXPECT_EQ(f.mmx, 1);
  EXPECT_EQ(f.sse, 1);
  EXPECT_EQ(f.sse2, 1);
  EXPECT_EQ(f.htt, 1);
  EXPECT_EQ(f.sse3, 1);
  EXPECT_EQ(f.ssse3, 1);
  EXPECT_EQ(f.sse41, 1);
  EXPECT_EQ(f.sse42, 1);
  EXPECT_EQ(f.aes, 1);
  EXPECT_EQ(f.avx, 1);
  EXPECT_EQ(f.fma3, 1);
  EXPECT_EQ(f.avx2, 1);
  EXPECT_EQ(f.sha, 1);
  EXPECT_EQ(f.avx512f, 0);
  EXPECT_EQ(f.sse4a, 1);
  EXPECT_EQ(f.xop, 0);
  EXPECT_EQ(f.fma4, 0);
}

struct LeafLimitCase {
  const char* name;
  uint32_t maxStandard, maxExtended;
  bool leaf1, leaf7, ext1, ext6;
};

// Leaves beyond the reported highest ones are ignored, whatever the snapshot
// holds for them; the standard limit compares signed, the extended unsigned.
TEST(DecodeCpuFeatures, LeavesBeyondTheLimitsAreIgnored) {
  const LeafLimitCase cases[] = {
      {"no CPUID", 0, 0, false, false, false, false},
      {"leaf 1 only", 1, 0, true, false, false, false},
      {"up to leaf 6", 6, 0x80000000u, true, false, false, false},
      {"up to leaf 7", 7, 0x80000001u, true, true, true, false},
      {"negative standard limit", 0x80000001u, 0x80000005u, false, false, true, false},
      {"extended limit below range", 0x16, 0x7FFFFFFFu, true, true, false, false},
      {"extended up to 6", 0x16, 0x80000006u, true, true, true, true},
  };
  for (const LeafLimitCase& c : cases) {
    SCOPED_TRACE(c.name);
    CpuidSnapshot s{};
    s.leaf0.eax = c.maxStandard;
    s.extLeaf0.eax = c.maxExtended;
    s.leaf1 = {0, 0x00080000, 0, 1u << 26};  // 8 logical processors, SSE2
    s.leaf7 = {0, 1u << 5, 0, 0};            // AVX2
    s.extLeaf1 = {0, 0, 1u << 6, 0};         // SSE4a
    s.extLeaf6 = {0, 0, 0x20, 0};            // 32-byte lines
    const CpuFeatures f = DecodeCpuFeatures(s);
    EXPECT_EQ(f.sse2, c.leaf1 ? 1 : 0);
    EXPECT_EQ(f.logicalProcessors, c.leaf1 ? 8u : 1u);
    EXPECT_EQ(f.avx2, c.leaf7 ? 1 : 0);
    EXPECT_EQ(f.sse4a, c.ext1 ? 1 : 0);
    EXPECT_EQ(f.cacheLineSize, c.ext6 ? 32u : 16u);
  }
}

// The system saves the YMM registers when OSXSAVE is reported and XCR0 has
// both the XMM and the upper-YMM bits; XCR0 counts for nothing without
// OSXSAVE.
TEST(DecodeCpuFeatures, YmmStateNeedsOsxsaveAndBothXcr0Bits) {
  struct Case {
    const char* name;
    bool osxsave;
    uint64_t xcr0;
    uint8_t ymmState;
  };
  const Case cases[] = {
      {"x87, XMM and YMM saved", true, 0x7, 1},
      {"AVX-512 state too", true, 0xE7, 1},
      {"XMM only", true, 0x3, 0},
      {"YMM without XMM", true, 0x5, 0},
      {"no OSXSAVE", false, 0x7, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CpuidSnapshot s = AllLeaves();
    s.leaf1.ecx = c.osxsave ? 1u << 27 : 0;
    s.xcr0 = c.xcr0;
    EXPECT_EQ(DecodeCpuFeatures(s).ymmState, c.ymmState);
  }
}

// Every x86-64 processor has SSE and SSE2; elsewhere there is no CPUID.
TEST(ProbeCpuFeatures, ReportsThisProcessor) {
  CpuFeatures f;
  std::memset(&f, 0xAB, sizeof f);
  EXPECT_EQ(ProbeCpuFeatures(&f), &f);
#if defined(__x86_64__)
  EXPECT_EQ(f.sse, 1);
  EXPECT_EQ(f.sse2, 1);
  EXPECT_GE(f.logicalProcessors, 1u);
#elif !defined(__i386__)
  EXPECT_EQ(f.sse2, 0);
  EXPECT_EQ(f.logicalProcessors, 1u);
  EXPECT_EQ(f.cacheLineSize, 16u);
#endif
  EXPECT_LE(f.sse2, 1);
}

#if defined(__linux__) && (defined(__x86_64__) || defined(__i386__))
// Linux lists avx2 among a processor's flags only when the processor has it
// and the kernel saves the YMM state: the probe agrees with the kernel.
TEST(ProbeCpuFeatures, Avx2AndYmmStateAgreeWithTheKernel) {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  bool listed = false;
  while (std::getline(cpuinfo, line)) {
    if (line.rfind("flags", 0) != 0) continue;
    listed = (line + " ").find(" avx2 ") != std::string::npos;
    break;
  }
  if (line.empty()) GTEST_SKIP() << "no flags line in /proc/cpuinfo";
  CpuFeatures f{};
  ProbeCpuFeatures(&f);
  EXPECT_EQ(f.avx2 && f.ymmState, listed);
}
#endif

}  // namespace
}  // namespace vellum
