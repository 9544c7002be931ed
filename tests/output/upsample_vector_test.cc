// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Tests of the vector chroma row-pair upsamplers (SSE2, AVX2) against the
// portable one: every width class with guarded outputs and inputs that end
// their allocations, and every combination of the four inputs of an output
// pair over the values at both ends of the sample range.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cpu/cpu_features.h"
#include "output/conversion_rows.h"
#include "output/test_buffers.h"
#include "output/upsample_chroma.h"
#if VELLUM_HAVE_SSE2
#include "output/upsample_chroma_sse2.h"
#endif
#if VELLUM_HAVE_AVX2
#include "output/upsample_chroma_avx2.h"
#endif

namespace vellum {
namespace {

#if VELLUM_HAVE_SSE2

using testing::ExactBytes;
using testing::GuardedBytes;

struct VectorUpsampler {
  const char* name;
  RowPairUpsampler* upsample;
  RowSet needs;  // the row set the processor must run
};

const VectorUpsampler kUpsamplers[] = {
    {"Sse2", UpsampleRowPairSse2, RowSet::kSse2},
#if VELLUM_HAVE_AVX2
    {"Avx2", UpsampleRowPairAvx2, RowSet::kAvx2},
#endif
};

class UpsampleVectorTest : public ::testing::TestWithParam<VectorUpsampler> {
 protected:
  void SetUp() override {
    CpuFeatures f{};
    if (BestRowSet(*ProbeCpuFeatures(&f)) < GetParam().needs) {
      GTEST_SKIP() << "processor or operating system without " << GetParam().name;
    }
  }
};

// The four output rows of one call, pre-filled with `fill`.
struct Outputs {
  Outputs(size_t width, uint8_t fill)
      : au(width, fill), av(width, fill), bu(width, fill), bv(width, fill) {}
  GuardedBytes au, av, bu, bv;
};

// Runs `upsample` on the rows, with or without the second output row.
void Upsample(RowPairUpsampler* upsample, const uint8_t* nu, const uint8_t* nv, const uint8_t* fu,
              const uint8_t* fv, uint16_t width, bool both, Outputs* o) {
  upsample(nu, nv, fu, fv, width, o->au.data(), o->av.data(), both ? o->bu.data() : nullptr,
           both ? o->bv.data() : nullptr);
}

// Both paths write the same bytes everywhere, nothing outside the rows, and
// without a second row leave its buffers as they were.
void ExpectSame(const Outputs& ref, const Outputs& vec, bool both) {
  EXPECT_EQ(ref.au.bytes(), vec.au.bytes()) << "A, U";
  EXPECT_EQ(ref.av.bytes(), vec.av.bytes()) << "A, V";
  if (both) {
    EXPECT_EQ(ref.bu.bytes(), vec.bu.bytes()) << "B, U";
    EXPECT_EQ(ref.bv.bytes(), vec.bv.bytes()) << "B, V";
  } else {
    EXPECT_TRUE(vec.bu.AllEqual(0x22) && vec.bv.AllEqual(0x22)) << "B written";
  }
  for (const GuardedBytes* g :
       {&ref.au, &ref.av, &ref.bu, &ref.bv, &vec.au, &vec.av, &vec.bu, &vec.bv}) {
    EXPECT_TRUE(g->GuardsIntact()) << "write outside a row";
  }
}

enum class Rows { kTwoOutputs, kFirstOutputOnly, kSameInputRow };

const char* RowsName(Rows r) {
  switch (r) {
    case Rows::kTwoOutputs:
      return "two outputs";
    case Rows::kFirstOutputOnly:
      return "first output only";
    case Rows::kSameInputRow:
      return "near row as far row";
  }
  return "";
}

// Widths 1 to 80 cover no vector step, an 8-column step, a 16-column step,
// both, and every leftover count after them, at both parities, and the
// 32-column step alone, with a moved-back second step, and the SSE2 path
// below it; the wide rows run many steps. Each input row is exactly (width + 1) / 2 bytes at an
// odd address, so any read past it trips AddressSanitizer. The two paths'
// outputs are pre-filled differently, so an unwritten byte shows.
TEST_P(UpsampleVectorTest, EveryWidthMatchesPortable) {
  const uint32_t seed = testing::TestSeed();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  std::vector<int> widths;
  for (int w = 1; w <= 80; ++w) widths.push_back(w);
  for (int w : {1917, 1920, 3839, 65534, 65535}) widths.push_back(w);
  for (int w : widths) {
    const size_t chroma = (static_cast<size_t>(w) + 1) / 2;
    ExactBytes nu(chroma, 1), nv(chroma, 1), fu(chroma, 1), fv(chroma, 1);
    for (ExactBytes* row : {&nu, &nv, &fu, &fv}) testing::FillRandom(row->data(), chroma, &rng);
    for (Rows rows : {Rows::kTwoOutputs, Rows::kFirstOutputOnly, Rows::kSameInputRow}) {
      SCOPED_TRACE("width " + std::to_string(w) + ", " + RowsName(rows));
      const bool both = rows == Rows::kTwoOutputs;
      const uint8_t* farU = rows == Rows::kSameInputRow ? nu.data() : fu.data();
      const uint8_t* farV = rows == Rows::kSameInputRow ? nv.data() : fv.data();
      Outputs ref(w, 0x11), vec(w, 0x22);
      const uint16_t width = static_cast<uint16_t>(w);
      Upsample(UpsampleRowPair, nu.data(), nv.data(), farU, farV, width, both, &ref);
      Upsample(GetParam().upsample, nu.data(), nv.data(), farU, farV, width, both, &vec);
      ExpectSame(ref, vec, both);
    }
  }
}

// Each output pair 2j - 1, 2j depends on n(j-1), n(j), f(j-1), f(j) alone.
// The results come from sums of up to 8 x 255 + 8 divided by 8 and 2, so
// what can go wrong is the rounding, decided by the low bits, and the lane
// range, reached at the top: the values 0..15 and 240..255 give every
// residue of the divisions at both ends of the range. All 32^4 combinations
// are laid out as column pairs (n(2i), n(2i+1)) and (f(2i), f(2i+1)), so
// every one of them is the (j - 1, j) pair at an odd column j, in rows of
// 32 768 chroma samples (width 65 535). The V rows hold the complements,
// which lie in the same set.
TEST_P(UpsampleVectorTest, EveryCombinationOfEdgeValuesMatchesPortable) {
  uint8_t values[32];
  for (int i = 0; i < 16; ++i) {
    values[i] = static_cast<uint8_t>(i);
    values[16 + i] = static_cast<uint8_t>(240 + i);
  }
  constexpr size_t kCombinations = 32 * 32 * 32 * 32;
  constexpr size_t kPerRow = 16384;  // combinations per row: 2 chroma columns each
  constexpr uint16_t kWidth = 4 * kPerRow - 1;
  ExactBytes nu(2 * kPerRow), nv(2 * kPerRow), fu(2 * kPerRow), fv(2 * kPerRow);
  for (size_t first = 0; first < kCombinations; first += kPerRow) {
    for (size_t i = 0; i < kPerRow; ++i) {
      const size_t c = first + i;
      nu[2 * i] = values[c & 31];
      nu[2 * i + 1] = values[(c >> 5) & 31];
      fu[2 * i] = values[(c >> 10) & 31];
      fu[2 * i + 1] = values[(c >> 15) & 31];
    }
    for (size_t i = 0; i < 2 * kPerRow; ++i) {
      nv[i] = static_cast<uint8_t>(255 - nu[i]);
      fv[i] = static_cast<uint8_t>(255 - fu[i]);
    }
    SCOPED_TRACE("combinations from " + std::to_string(first));
    Outputs ref(kWidth, 0x11), vec(kWidth, 0x22);
    Upsample(UpsampleRowPair, nu.data(), nv.data(), fu.data(), fv.data(), kWidth, true, &ref);
    Upsample(GetParam().upsample, nu.data(), nv.data(), fu.data(), fv.data(), kWidth, true, &vec);
    ExpectSame(ref, vec, true);
    if (::testing::Test::HasFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Upsamplers, UpsampleVectorTest, ::testing::ValuesIn(kUpsamplers),
                         [](const ::testing::TestParamInfo<VectorUpsampler>& info) {
                           return std::string(info.param.name);
                         });

#endif  // VELLUM_HAVE_SSE2

}  // namespace
}  // namespace vellum
