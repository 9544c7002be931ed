// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Tests of the ConvertTable selection, of the SSE2 converters against the
// portable ones and of the AVX2 converters against the SSE2 ones, slot by
// slot: exhaustive over all (Y, U, V), the listed full-range differences, and
// every remainder width with guarded outputs and inputs that end their
// allocations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "base/allocation_failure.h"
#include "base/allocator.h"
#include "cpu/cpu_features.h"
#include "output/alpha_planes.h"
#include "output/conversion_rows.h"
#include "output/convert_table.h"
#include "output/table_converters.h"
#include "output/test_buffers.h"
#include "output/yuv_to_rgb.h"
#if VELLUM_HAVE_SSE2
#include "output/yuv_to_rgb_sse2.h"
#endif
#if VELLUM_HAVE_AVX2
#include "output/yuv_to_rgb_avx2.h"
#endif

namespace vellum {
namespace {

using testing::ExactBytes;
using testing::GuardedBytes;

CpuFeatures WithSse2(bool sse2) {
  CpuFeatures f{};
  f.sse2 = sse2 ? 1 : 0;
  return f;
}

// A processor and system with AVX2 (and so with SSE2).
CpuFeatures WithAvx2() {
  CpuFeatures f = WithSse2(true);
  f.avx = 1;
  f.avx2 = 1;
  f.osxsave = 1;
  f.ymmState = 1;
  return f;
}

// True when this processor and system run the AVX2 rows.
[[maybe_unused]] bool HereAvx2() {
  CpuFeatures f{};
  return BestRowSet(*ProbeCpuFeatures(&f)) == RowSet::kAvx2;
}

struct Slot {
  const char* name;
  ConvertRoutine* ConvertTable::*slot;
  test::PictureConverter* portable;
  int bytes;
};

const Slot kSlots[] = {
    {"convBgr24", &ConvertTable::convBgr24, test::YuvToBgr24, 3},
    {"convRgb24", &ConvertTable::convRgb24, test::YuvToRgb24, 3},
    {"convRgba", &ConvertTable::convRgba, test::YuvToRgba, 4},
    {"convBgra", &ConvertTable::convBgra, test::YuvToBgra, 4},
};

// Random 4:2:0 or 4:4:4 planes, each ending its own allocation and starting
// at an odd address.
struct Planes {
  Planes(bool chroma444, int width, int height, std::mt19937* rng, int chromaLo, int chromaHi)
      : stride(chroma444 ? width : (width + 1) & ~1),
        chromaStride(chroma444 ? width : stride / 2),
        chromaRows(chroma444 ? height : (height + 1) / 2),
        y(static_cast<size_t>(stride) * (height - 1) + width, 1),
        u(static_cast<size_t>(chromaStride) * chromaRows, 1),
        v(static_cast<size_t>(chromaStride) * chromaRows, 1) {
    testing::FillRandom(y.data(), y.size(), rng);
    testing::FillRandom(u.data(), u.size(), rng, chromaLo, chromaHi);
    testing::FillRandom(v.data(), v.size(), rng, chromaLo, chromaHi);
  }
  int stride, chromaStride, chromaRows;
  ExactBytes y, u, v;
};

// Converts random planes of each width (height 3, or 2 above 64) in both
// chroma layouts, both ranges and every slot with the tables of `ref` and
// `vec` (chroma samples within chromaLo..chromaHi) and expects the same
// bytes. Outputs are pre-filled differently, so an unwritten byte shows;
// guards catch writes outside, exact-size inputs at odd addresses reads
// outside.
[[maybe_unused]] void ExpectTablesAgreeAtWidths(const CpuFeatures& ref, const CpuFeatures& vec,
                                                const std::vector<int>& widths, int chromaLo,
                                                int chromaHi) {
  const uint32_t seed = testing::TestSeed();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  for (int chroma444 = 0; chroma444 <= 1; ++chroma444) {
    const ConvertTable a = SelectConvertTable(chroma444, ref);
    const ConvertTable b = SelectConvertTable(chroma444, vec);
    for (int w : widths) {
      for (uint8_t full : {0, 1}) {
        const int h = w > 64 ? 2 : 3;
        Planes p(chroma444 != 0, w, h, &rng, chromaLo, chromaHi);
        for (const Slot& s : kSlots) {
          SCOPED_TRACE(std::string(s.name) + " width " + std::to_string(w) + " 444 " +
                       std::to_string(chroma444) + " full " + std::to_string(full));
          const size_t n = static_cast<size_t>(w) * h * s.bytes;
          GuardedBytes outA(n, 0x11), outB(n, 0x22);
          ASSERT_EQ((a.*s.slot)(PlanesFromLumaStride(p.y.data(), p.u.data(), p.v.data(), p.stride,
                                                     chroma444 != 0),
                                outA.data(), w, h, full),
                    CONV_DONE);
          ASSERT_EQ((b.*s.slot)(PlanesFromLumaStride(p.y.data(), p.u.data(), p.v.data(), p.stride,
                                                     chroma444 != 0),
                                outB.data(), w, h, full),
                    CONV_DONE);
          ASSERT_EQ(outA.bytes(), outB.bytes());
          ASSERT_TRUE(outA.GuardsIntact());
          ASSERT_TRUE(outB.GuardsIntact());
        }
      }
    }
  }
}

// Every table has all five slots; an SSE2 processor gets other converters
// (in builds with SSE2 rows) and the same alpha writer.
TEST(SelectConvertTable, FillsEverySlot) {
  for (int chroma444 = 0; chroma444 <= 1; ++chroma444) {
    const ConvertTable plain = SelectConvertTable(chroma444, WithSse2(false));
    const ConvertTable sse2 = SelectConvertTable(chroma444, WithSse2(true));
    for (const ConvertTable* t : {&plain, &sse2}) {
      for (const Slot& s : kSlots) EXPECT_NE(t->*s.slot, nullptr) << s.name;
      EXPECT_EQ(t->writeAlpha, MergeAlpha);
    }
    const ConvertTable avx2 = SelectConvertTable(chroma444, WithAvx2());
    for (const Slot& s : kSlots) {
      EXPECT_EQ(plain.*s.slot != sse2.*s.slot, VELLUM_HAVE_SSE2 == 1) << s.name;
      EXPECT_EQ(sse2.*s.slot != avx2.*s.slot, VELLUM_HAVE_AVX2 == 1) << s.name;
      EXPECT_NE(avx2.*s.slot, nullptr) << s.name;
    }
  }
}

// Each slot of each table converts like the portable converter of its
// layout, bound to the table's chroma layout (video range, where the vector
// converters are exact).
TEST(SelectConvertTable, SlotsHoldTheirLayoutAndChroma) {
  const uint32_t seed = testing::TestSeed();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  CpuFeatures here{};
  ProbeCpuFeatures(&here);
  for (int chroma444 = 0; chroma444 <= 1; ++chroma444) {
    Planes p(chroma444 != 0, 13, 6, &rng, 0, 255);
    for (bool sse2 : {false, here.sse2 != 0}) {
      const ConvertTable t = SelectConvertTable(chroma444, WithSse2(sse2));
      for (const Slot& s : kSlots) {
        SCOPED_TRACE(std::string(s.name) + (sse2 ? " sse2" : " portable") + " 444 " +
                     std::to_string(chroma444));
        GuardedBytes got(13 * 6 * s.bytes, 0x11), want(13 * 6 * s.bytes, 0x22);
        ASSERT_EQ((t.*s.slot)(PlanesFromLumaStride(p.y.data(), p.u.data(), p.v.data(), p.stride,
                                                   chroma444 != 0),
                              got.data(), 13, 6, 0),
                  CONV_DONE);
        ASSERT_EQ(s.portable(chroma444 ? CHROMA_444 : CHROMA_420, p.y.data(), p.u.data(),
                             p.v.data(), want.data(), 13, 6, 0, p.stride),
                  CONV_DONE);
        EXPECT_EQ(got.bytes(), want.bytes());
      }
    }
  }
}

// The slots, which the output stage calls with a decoder's own strides,
// give the bytes of tightly strided planes with every plane at a stride of
// its own, wider than its rows and padded with random bytes; each plane ends
// its allocation, so a read past its last row shows.
TEST(SelectConvertTable, SlotsReadEachPlaneAtItsOwnStride) {
  const uint32_t seed = testing::TestSeed();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  CpuFeatures here{};
  ProbeCpuFeatures(&here);
  std::vector<CpuFeatures> sets = {WithSse2(false)};
  if (here.sse2) sets.push_back(WithSse2(true));
  if (BestRowSet(here) == RowSet::kAvx2) sets.push_back(WithAvx2());
  for (int chroma444 = 0; chroma444 <= 1; ++chroma444) {
    for (int w : {1, 7, 32, 33, 101}) {
      const int h = 5;
      Planes p(chroma444 != 0, w, h, &rng, 0, 255);
      const int widths[3] = {w, chroma444 ? w : (w + 1) / 2, chroma444 ? w : (w + 1) / 2};
      const int rows[3] = {h, p.chromaRows, p.chromaRows};
      const int pads[3] = {3, 9, 17};
      const uint8_t* packed[3] = {p.y.data(), p.u.data(), p.v.data()};
      const int packedStrides[3] = {p.stride, p.chromaStride, p.chromaStride};
      std::vector<ExactBytes> strided;
      int32_t strides[3];
      for (int c = 0; c < 3; ++c) {
        strides[c] = widths[c] + pads[c];
        strided.push_back(testing::CopyAtStride(packed[c], widths[c], rows[c], packedStrides[c],
                                                strides[c], &rng));
      }
      const PicturePlanes planes{strided[0].data(), strided[1].data(), strided[2].data(),
                                 strides[0],        strides[1],        strides[2]};
      for (const CpuFeatures& f : sets) {
        const ConvertTable t = SelectConvertTable(chroma444, f);
        for (size_t i = 0; i < std::size(kSlots); ++i) {
          for (uint8_t full : {0, 1}) {
            SCOPED_TRACE(std::string(kSlots[i].name) + " width " + std::to_string(w) + " 444 " +
                         std::to_string(chroma444) + " full " + std::to_string(full) + " row set " +
                         std::to_string(static_cast<int>(BestRowSet(f))));
            const size_t n = static_cast<size_t>(w) * h * kSlots[i].bytes;
            GuardedBytes want(n, 0x11), got(n, 0x22);
            ASSERT_EQ((t.*kSlots[i].slot)(PlanesFromLumaStride(p.y.data(), p.u.data(), p.v.data(),
                                                               p.stride, chroma444 != 0),
                                          want.data(), w, h, full),
                      CONV_DONE);
            ASSERT_EQ((t.*kSlots[i].slot)(planes, got.data(), w, h, full), CONV_DONE);
            EXPECT_EQ(got.bytes(), want.bytes());
            EXPECT_TRUE(got.GuardsIntact());
          }
        }
      }
    }
  }
}

#if VELLUM_HAVE_SSE2

class Sse2Test : public ::testing::Test {
 protected:
  void SetUp() override {
    CpuFeatures f{};
    if (!ProbeCpuFeatures(&f)->sse2) GTEST_SKIP() << "processor without SSE2";
  }
};

// Full-range green differs where 88 U' + 183 V' + 128 leaves the signed
// 16-bit range.
bool GreenSumWraps(int u, int v) {
  const int s = 88 * (u - 128) + 183 * (v - 128) + 128;
  return s < -32768 || s > 32767;
}

// All 2^24 (Y, U, V): one 256 x 256 4:4:4 picture per U, Y along the row and
// V down the rows, in every slot. Video range: identical bytes. Full range:
// identical outside the wrapped green sums; there red, blue (and alpha) still
// agree.
TEST_F(Sse2Test, EveryInputMatchesPortable) {
  const ConvertTable ref = SelectConvertTable(1, WithSse2(false));
  const ConvertTable vec = SelectConvertTable(1, WithSse2(true));
  ExactBytes y(256 * 256), u(256 * 256), v(256 * 256);
  for (int r = 0; r < 256; ++r) {
    for (int x = 0; x < 256; ++x) {
      y[r * 256 + x] = static_cast<uint8_t>(x);
      v[r * 256 + x] = static_cast<uint8_t>(r);
    }
  }
  std::vector<uint8_t> a(256 * 256 * 4), b(256 * 256 * 4);
  for (const Slot& s : kSlots) {
    for (uint8_t full : {0, 1}) {
      SCOPED_TRACE(std::string(s.name) + " full " + std::to_string(full));
      long wrapped = 0;
      for (int uu = 0; uu < 256; ++uu) {
        std::memset(u.data(), uu, u.size());
        ASSERT_EQ((ref.*s.slot)(PlanesFromLumaStride(y.data(), u.data(), v.data(), 256, true),
                                a.data(), 256, 256, full),
                  CONV_DONE);
        ASSERT_EQ((vec.*s.slot)(PlanesFromLumaStride(y.data(), u.data(), v.data(), 256, true),
                                b.data(), 256, 256, full),
                  CONV_DONE);
        if (!full) {
          ASSERT_TRUE(std::equal(a.begin(), a.begin() + 256 * 256 * s.bytes, b.begin()))
              << "U " << uu;
          continue;
        }
        for (int vv = 0; vv < 256; ++vv) {
          const bool wraps = GreenSumWraps(uu, vv);
          wrapped += wraps;
          for (int yy = 0; yy < 256; ++yy) {
            const size_t at = static_cast<size_t>(vv * 256 + yy) * s.bytes;
            for (int c = 0; c < s.bytes; ++c) {
              if (wraps && c == 1) continue;
              ASSERT_EQ(a[at + c], b[at + c]) << "Y " << yy << " U " << uu << " V " << vv;
            }
          }
        }
      }
      if (full) {
        EXPECT_GT(wrapped, 0);
      }
    }
  }
}

struct WrapCase {
  uint8_t y, u, v;
  uint8_t vector[3], portable[3];  // red, green, blue
};

// The listed full-range inputs, worked by hand: (0, 0, 0) wraps the green sum
// -34560 to 30976 (green 0 - 121, clamped to 0) where the portable green is
// 0 + 135; (255, 255, 255) wraps 34545 to -30991 (green 255 + 122, clamped)
// against 255 - 134; mid-grey does not wrap.
TEST_F(Sse2Test, ListedFullRangeGreenDifferences) {
  const WrapCase cases[] = {
      {0, 0, 0, {0, 0, 0}, {0, 135, 0}},
      {255, 255, 255, {255, 255, 255}, {255, 121, 255}},
      {128, 128, 128, {128, 128, 128}, {128, 128, 128}},
  };
  for (const WrapCase& c : cases) {
    SCOPED_TRACE("Y " + std::to_string(c.y));
    ExactBytes y(8), u(8), v(8);
    std::memset(y.data(), c.y, 8);
    std::memset(u.data(), c.u, 8);
    std::memset(v.data(), c.v, 8);
    for (const Slot& s : kSlots) {
      const int red = (s.portable == test::YuvToRgb24 || s.portable == test::YuvToRgba) ? 0 : 2;
      const ConvertTable ref = SelectConvertTable(1, WithSse2(false));
      const ConvertTable vec = SelectConvertTable(1, WithSse2(true));
      GuardedBytes a(8 * s.bytes), b(8 * s.bytes);
      ASSERT_EQ((ref.*s.slot)(PlanesFromLumaStride(y.data(), u.data(), v.data(), 8, true), a.data(),
                              8, 1, 1),
                CONV_DONE);
      ASSERT_EQ((vec.*s.slot)(PlanesFromLumaStride(y.data(), u.data(), v.data(), 8, true), b.data(),
                              8, 1, 1),
                CONV_DONE);
      for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(a[i * s.bytes + red], c.portable[0]) << s.name;
        EXPECT_EQ(a[i * s.bytes + 1], c.portable[1]) << s.name;
        EXPECT_EQ(a[i * s.bytes + 2 - red], c.portable[2]) << s.name;
        EXPECT_EQ(b[i * s.bytes + red], c.vector[0]) << s.name;
        EXPECT_EQ(b[i * s.bytes + 1], c.vector[1]) << s.name;
        EXPECT_EQ(b[i * s.bytes + 2 - red], c.vector[2]) << s.name;
      }
    }
  }
}

// Widths 1 to 40 (every remainder of the 8-pixel step, with and without
// whole steps) and one wide row. Chroma stays within 16..240, where the
// full-range green sum cannot wrap.
TEST_F(Sse2Test, EveryWidthMatchesPortable) {
  std::vector<int> widths;
  for (int w = 1; w <= 40; ++w) widths.push_back(w);
  widths.push_back(1917);
  ExpectTablesAgreeAtWidths(WithSse2(false), WithSse2(true), widths, 16, 240);
}

struct RowCase {
  const char* name;
  VectorRow* video;
  VectorRow* full;
  RowConverter* portable;
  int bytes;
};

// The vector rows alone, each output row between its own guards, inputs
// ending their allocations at odd addresses.
TEST_F(Sse2Test, VectorRowsStayInsideTheirRow) {
  const RowCase rows[] = {
      {"RGB24", Rgb24RowVideoSse2, Rgb24RowFullSse2, YuvRowToRgb24, 3},
      {"BGR24", Bgr24RowVideoSse2, Bgr24RowFullSse2, YuvRowToBgr24, 3},
      {"RGBA", RgbaRowVideoSse2, RgbaRowFullSse2, YuvRowToRgba, 4},
      {"BGRA", BgraRowVideoSse2, BgraRowFullSse2, YuvRowToBgra, 4},
  };
  const uint32_t seed = testing::TestSeed();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  for (uint32_t count = 8; count <= 64; count += 8) {
    ExactBytes y(count, 1), u(count, 1), v(count, 1);
    testing::FillRandom(y.data(), count, &rng);
    testing::FillRandom(u.data(), count, &rng, 16, 240);
    testing::FillRandom(v.data(), count, &rng, 16, 240);
    for (const RowCase& r : rows) {
      for (uint8_t full : {0, 1}) {
        SCOPED_TRACE(std::string(r.name) + " count " + std::to_string(count) + " full " +
                     std::to_string(full));
        GuardedBytes a(count * r.bytes, 0x11), b(count * r.bytes, 0x22);
        ASSERT_EQ(
            r.portable(static_cast<uint16_t>(count), a.data(), y.data(), u.data(), v.data(), full),
            CONV_DONE);
        (full ? r.full : r.video)(y.data(), u.data(), v.data(), b.data(), count);
        EXPECT_EQ(a.bytes(), b.bytes());
        EXPECT_TRUE(b.GuardsIntact());
      }
    }
  }
}

// The vector converters check their arguments as the portable ones do.
TEST_F(Sse2Test, RejectsBadArgumentsWithoutWriting) {
  ExactBytes y(64), u(64), v(64);
  std::vector<test::PictureConverter*> converters = {test::YuvToRgb24Sse2, test::YuvToBgr24Sse2,
                                                     test::YuvToRgbaSse2, test::YuvToBgraSse2};
#if VELLUM_HAVE_AVX2
  if (HereAvx2()) {
    converters.insert(converters.end(), {test::YuvToRgb24Avx2, test::YuvToBgr24Avx2,
                                         test::YuvToRgbaAvx2, test::YuvToBgraAvx2});
  }
#endif
  for (test::PictureConverter* convert : converters) {
    GuardedBytes out(64);
    EXPECT_EQ(convert(CHROMA_444, nullptr, u.data(), v.data(), out.data(), 4, 2, 0, 4),
              CONV_INVALID);
    EXPECT_EQ(convert(CHROMA_444, y.data(), u.data(), v.data(), nullptr, 4, 2, 0, 4), CONV_INVALID);
    EXPECT_EQ(convert(CHROMA_420, y.data(), u.data(), v.data(), out.data(), 0, 2, 0, 4),
              CONV_INVALID);
    EXPECT_EQ(convert(CHROMA_420, y.data(), u.data(), v.data(), out.data(), 3, 2, 0, 3),
              CONV_INVALID);
    EXPECT_EQ(convert(2, y.data(), u.data(), v.data(), out.data(), 4, 2, 0, 4), CONV_INVALID);
    base::FailAllocationAfter(0);
    EXPECT_EQ(convert(CHROMA_420, y.data(), u.data(), v.data(), out.data(), 4, 2, 0, 4),
              CONV_INVALID);
    base::FailAllocationAfter(-1);
    EXPECT_TRUE(out.AllEqual(0xEE));
  }
}

#endif  // VELLUM_HAVE_SSE2

#if VELLUM_HAVE_AVX2

class Avx2Test : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HereAvx2()) GTEST_SKIP() << "processor or operating system without AVX2";
  }
};

// All 2^24 (Y, U, V) in both ranges, as in Sse2Test.EveryInputMatchesPortable:
// the AVX2 slots give the SSE2 slots' bytes everywhere, wrapped full-range
// greens included.
TEST_F(Avx2Test, EveryInputMatchesSse2) {
  const ConvertTable ref = SelectConvertTable(1, WithSse2(true));
  const ConvertTable vec = SelectConvertTable(1, WithAvx2());
  ExactBytes y(256 * 256), u(256 * 256), v(256 * 256);
  for (int r = 0; r < 256; ++r) {
    for (int x = 0; x < 256; ++x) {
      y[r * 256 + x] = static_cast<uint8_t>(x);
      v[r * 256 + x] = static_cast<uint8_t>(r);
    }
  }
  std::vector<uint8_t> a(256 * 256 * 4), b(256 * 256 * 4);
  for (const Slot& s : kSlots) {
    for (uint8_t full : {0, 1}) {
      SCOPED_TRACE(std::string(s.name) + " full " + std::to_string(full));
      for (int uu = 0; uu < 256; ++uu) {
        std::memset(u.data(), uu, u.size());
        ASSERT_EQ((ref.*s.slot)(PlanesFromLumaStride(y.data(), u.data(), v.data(), 256, true),
                                a.data(), 256, 256, full),
                  CONV_DONE);
        ASSERT_EQ((vec.*s.slot)(PlanesFromLumaStride(y.data(), u.data(), v.data(), 256, true),
                                b.data(), 256, 256, full),
                  CONV_DONE);
        ASSERT_EQ(a, b) << "U " << uu;
      }
    }
  }
}

// Widths 1 to 64 (no 16-pixel step, one to four, each with and without an
// 8-pixel step and every tail; 4:2:0 rows below and at the upsampler's
// 32-column step) and odd wide rows, both chroma layouts, both ranges with
// chroma over the whole byte range (so full-range greens wrap).
TEST_F(Avx2Test, EveryWidthMatchesSse2) {
  std::vector<int> widths;
  for (int w = 1; w <= 64; ++w) widths.push_back(w);
  for (int w : {65, 127, 1917, 1919, 3839, 65535}) widths.push_back(w);
  ExpectTablesAgreeAtWidths(WithSse2(true), WithAvx2(), widths, 0, 255);
}

// The AVX2 vector rows alone against the SSE2 vector rows, each output row
// between its own guards, inputs ending their allocations at odd addresses.
TEST_F(Avx2Test, VectorRowsStayInsideTheirRow) {
  struct Avx2RowCase {
    const char* name;
    VectorRow* video;
    VectorRow* full;
    VectorRow* sse2Video;
    VectorRow* sse2Full;
    int bytes;
  };
  const Avx2RowCase rows[] = {
      {"RGB24", Rgb24RowVideoAvx2, Rgb24RowFullAvx2, Rgb24RowVideoSse2, Rgb24RowFullSse2, 3},
      {"BGR24", Bgr24RowVideoAvx2, Bgr24RowFullAvx2, Bgr24RowVideoSse2, Bgr24RowFullSse2, 3},
      {"RGBA", RgbaRowVideoAvx2, RgbaRowFullAvx2, RgbaRowVideoSse2, RgbaRowFullSse2, 4},
      {"BGRA", BgraRowVideoAvx2, BgraRowFullAvx2, BgraRowVideoSse2, BgraRowFullSse2, 4},
  };
  const uint32_t seed = testing::TestSeed();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  for (uint32_t count = 16; count <= 64; count += 16) {
    ExactBytes y(count, 1), u(count, 1), v(count, 1);
    for (ExactBytes* row : {&y, &u, &v}) testing::FillRandom(row->data(), count, &rng);
    for (const Avx2RowCase& r : rows) {
      for (bool full : {false, true}) {
        SCOPED_TRACE(std::string(r.name) + " count " + std::to_string(count) + " full " +
                     std::to_string(full));
        GuardedBytes a(count * r.bytes, 0x11), b(count * r.bytes, 0x22);
        (full ? r.sse2Full : r.sse2Video)(y.data(), u.data(), v.data(), a.data(), count);
        (full ? r.full : r.video)(y.data(), u.data(), v.data(), b.data(), count);
        EXPECT_EQ(a.bytes(), b.bytes());
        EXPECT_TRUE(b.GuardsIntact());
      }
    }
  }
}

#endif  // VELLUM_HAVE_AVX2

}  // namespace
}  // namespace vellum
