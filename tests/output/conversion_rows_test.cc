// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The row table of a conversion and the one picture loop over it: which rows
// a processor gets, and why a picture conversion refuses to run.
#include <gtest/gtest.h>

#include <ostream>

#include <cstdint>
#include <string>
#include <vector>

#include "base/allocation_failure.h"
#include "base/allocator.h"
#include "cpu/cpu_features.h"
#include "output/conversion_rows.h"
#include "output/convert_picture.h"
#include "output/yuv_to_rgb.h"

namespace vellum {
namespace {

TEST(ConversionRowsTest, TheRowSetFollowsTheProcessorsFeatures) {
  CpuFeatures plain{};
  EXPECT_EQ(BestRowSet(plain), RowSet::kPortable);
  CpuFeatures sse2{};
  sse2.sse2 = 1;
  EXPECT_EQ(BestRowSet(sse2), VELLUM_HAVE_SSE2 ? RowSet::kSse2 : RowSet::kPortable);
  // AVX2 needs the processor's AVX and AVX2 and the system's saving of the
  // YMM registers; missing any of them leaves SSE2.
  CpuFeatures avx2 = sse2;
  avx2.avx = avx2.avx2 = avx2.osxsave = avx2.ymmState = 1;
  EXPECT_EQ(BestRowSet(avx2), VELLUM_HAVE_AVX2 ? RowSet::kAvx2 : BestRowSet(sse2));
  for (uint8_t CpuFeatures::*missing :
       {&CpuFeatures::avx, &CpuFeatures::avx2, &CpuFeatures::ymmState}) {
    CpuFeatures lacking = avx2;
    lacking.*missing = 0;
    EXPECT_EQ(BestRowSet(lacking), BestRowSet(sse2));
  }
}

// Every row set's pixel rows give the portable row converters' bytes for a
// video-range row of every length up to three vector steps and a tail, in
// every layout; the table has no empty entry.
TEST(ConversionRowsTest, EveryRowSetConvertsAsThePortableRows) {
  struct Layout {
    PixelLayout layout;
    RowConverter* reference;
  };
  const Layout layouts[] = {{LAYOUT_RGB24, YuvRowToRgb24},
                            {LAYOUT_BGR24, YuvRowToBgr24},
                            {LAYOUT_RGBA, YuvRowToRgba},
                            {LAYOUT_BGRA, YuvRowToBgra}};
  std::vector<uint8_t> y(31), u(31), v(31);
  for (size_t i = 0; i < y.size(); ++i) {
    y[i] = static_cast<uint8_t>(16 + 7 * i);
    u[i] = static_cast<uint8_t>(255 - 9 * i);
    v[i] = static_cast<uint8_t>(40 + 5 * i);
  }
  CpuFeatures here{};
  std::vector<RowSet> sets = {RowSet::kPortable, RowSet::kSse2};
  if (BestRowSet(*ProbeCpuFeatures(&here)) == RowSet::kAvx2) sets.push_back(RowSet::kAvx2);
  for (RowSet set : sets) {
    for (const Layout& l : layouts) {
      const ConversionRows rows = SelectRows(l.layout, false, set);
      ASSERT_NE(rows.pixels, nullptr);
      ASSERT_NE(rows.upsample, nullptr);
      for (uint16_t count = 1; count <= y.size(); ++count) {
        std::vector<uint8_t> got(count * 4 + 1, 0xEE), want(count * 4 + 1, 0xEE);
        rows.pixels(y.data(), u.data(), v.data(), got.data(), count);
        ASSERT_EQ(l.reference(count, want.data(), y.data(), u.data(), v.data(), 0), CONV_DONE);
        EXPECT_EQ(got, want) << "layout " << l.layout << ", count " << count << ", row set "
                             << static_cast<int>(set);
      }
    }
  }
}

struct FaultCase {
  std::string name;
  int32_t chromaIdc;
  bool nullPlane;
  uint16_t width;
  int32_t strideY;
  int32_t strideUV;
  long failAllocation;  // allocation to fail, or -1
  ConvertFault fault;
};

// Test listings name the case, not the bytes of the record.
void PrintTo(const FaultCase& c, std::ostream* os) {
  *os << c.name;
}

class ConvertFaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(ConvertFaultTest, ThePictureLoopSaysWhyItDidNotRun) {
  const FaultCase& c = GetParam();
  std::vector<uint8_t> planes(3 * 8 * 4, 128);
  std::vector<uint8_t> out(8 * 4 * 4, 0xEE);
  const std::vector<uint8_t> untouched = out;
  const ConversionRows rows = SelectRows(LAYOUT_RGBA, false, RowSet::kPortable);
  base::FailAllocationAfter(c.failAllocation);
  const PicturePlanes source{c.nullPlane ? nullptr : planes.data(),
                             planes.data() + 32,
                             planes.data() + 64,
                             c.strideY,
                             c.strideUV,
                             c.strideUV};
  const ConvertFault fault =
      ConvertPicture(rows, LAYOUT_RGBA, c.chromaIdc, source, out.data(), c.width, 4);
  base::FailAllocationAfter(-1);
  EXPECT_EQ(fault, c.fault);
  EXPECT_EQ(ConvResultOf(fault), c.fault == ConvertFault::kNone ? CONV_DONE : CONV_INVALID);
  if (c.fault != ConvertFault::kNone) {
    EXPECT_EQ(out, untouched);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConvertFaultTest,
    ::testing::Values(
        FaultCase{"Converts420", CHROMA_420, false, 8, 8, 4, -1, ConvertFault::kNone},
        FaultCase{"Converts420OddWidth", CHROMA_420, false, 7, 7, 4, -1, ConvertFault::kNone},
        FaultCase{"Converts444", CHROMA_444, false, 8, 8, 8, -1, ConvertFault::kNone},
        FaultCase{"NullPlane", CHROMA_420, true, 8, 8, 4, -1, ConvertFault::kNullPointer},
        FaultCase{"ZeroWidth", CHROMA_420, false, 0, 8, 4, -1, ConvertFault::kEmpty},
        FaultCase{"ChromaLayout422", 2, false, 8, 8, 4, -1, ConvertFault::kChromaLayout},
        FaultCase{"LumaStrideBelowWidth", CHROMA_420, false, 8, 7, 4, -1,
                  ConvertFault::kShortStride},
        FaultCase{"ChromaStrideBelowHalfWidthRoundedUp", CHROMA_420, false, 7, 7, 3, -1,
                  ConvertFault::kShortStride},
        FaultCase{"StrideBelowWidth444", CHROMA_444, false, 8, 7, 8, -1,
                  ConvertFault::kShortStride},
        FaultCase{"ChromaStrideBelowWidth444", CHROMA_444, false, 8, 8, 7, -1,
                  ConvertFault::kShortStride},
        FaultCase{"NoMemoryForChromaRows", CHROMA_420, false, 8, 8, 4, 0, ConvertFault::kNoMemory}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace vellum
