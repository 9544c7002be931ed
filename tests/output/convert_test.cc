// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Tests of the portable YUV to RGB converters: the pixel formula against
// hand-worked values and a floating-point BT.601 reference, the byte
// layouts, strides, and argument and memory failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "base/allocation_failure.h"
#include "base/allocator.h"
#include "output/convert_routines.h"
#include "output/table_converters.h"
#include "output/test_buffers.h"
#include "output/yuv_to_rgb.h"

namespace vellum {
namespace {

using testing::ExactBytes;
using testing::GuardedBytes;

struct LayoutCase {
  const char* name;
  test::PictureConverter* convert;
  RowConverter* row;
  int red;  // byte index of red; blue is 2 - red
  int bytes;
};

const LayoutCase kLayouts[] = {
    {"RGB24", test::YuvToRgb24, YuvRowToRgb24, 0, 3},
    {"BGR24", test::YuvToBgr24, YuvRowToBgr24, 2, 3},
    {"RGBA", test::YuvToRgba, YuvRowToRgba, 0, 4},
    {"BGRA", test::YuvToBgra, YuvRowToBgra, 2, 4},
};

// Hand-worked values of the integer formula.
struct PixelCase {
  uint8_t y, u, v, fullRange;
  uint8_t r, g, b;
};

const PixelCase kPixels[] = {
    {16, 128, 128, 0, 0, 0, 0},        {235, 128, 128, 0, 255, 255, 255},
    {128, 128, 128, 0, 130, 130, 130}, {81, 90, 240, 0, 255, 0, 0},
    {0, 0, 0, 0, 0, 135, 0},           {16, 128, 128, 1, 16, 16, 16},
    {128, 128, 128, 1, 128, 128, 128}, {81, 90, 240, 1, 238, 14, 14},
    {0, 0, 0, 1, 0, 135, 0},           {255, 255, 255, 1, 255, 121, 255},
};

// Every hand-worked pixel in every layout, through the row converters and
// through the picture converters of both chroma layouts with constant
// planes; includes the 1 x 1 pictures.
TEST(PortableConvert, HandWorkedPixelsInEveryLayout) {
  for (const LayoutCase& layout : kLayouts) {
    for (const PixelCase& p : kPixels) {
      SCOPED_TRACE(std::string(layout.name) + " y=" + std::to_string(p.y) +
                   " u=" + std::to_string(p.u) + " v=" + std::to_string(p.v) +
                   " full=" + std::to_string(p.fullRange));
      auto check = [&](const uint8_t* px) {
        EXPECT_EQ(px[layout.red], p.r);
        EXPECT_EQ(px[1], p.g);
        EXPECT_EQ(px[2 - layout.red], p.b);
        if (layout.bytes == 4) {
          EXPECT_EQ(px[3], 255);
        }
      };
      {
        GuardedBytes out(layout.bytes);
        EXPECT_EQ(layout.row(1, out.data(), &p.y, &p.u, &p.v, p.fullRange), CONV_DONE);
        check(out.data());
        EXPECT_TRUE(out.GuardsIntact());
      }
      for (int idc : {CHROMA_420, CHROMA_444}) {
        for (int size : {1, 3}) {
          const int stride = idc == CHROMA_420 ? (size + 1) & ~1 : size;
          const int chroma = idc == CHROMA_420 ? (size + 1) / 2 : size;
          ExactBytes y(static_cast<size_t>(stride) * (size - 1) + size);
          ExactBytes u(static_cast<size_t>(chroma) * chroma);
          ExactBytes v(static_cast<size_t>(chroma) * chroma);
          std::memset(y.data(), p.y, y.size());
          std::memset(u.data(), p.u, u.size());
          std::memset(v.data(), p.v, v.size());
          GuardedBytes out(static_cast<size_t>(size) * size * layout.bytes);
          ASSERT_EQ(layout.convert(idc, y.data(), u.data(), v.data(), out.data(), size, size,
                                   p.fullRange, stride),
                    CONV_DONE);
          for (int i = 0; i < size * size; ++i) check(out.data() + i * layout.bytes);
          EXPECT_TRUE(out.GuardsIntact());
        }
      }
    }
  }
}

// BT.601 in floating point (Kr = 0.299, Kb = 0.114), independent of the
// fixed-point coefficients: video range scales luma by 255 / 219 and chroma
// by 255 / 224.
void ReferenceRgb(int y, int u, int v, bool full, double rgb[3]) {
  const double kr = 0.299, kb = 0.114, kg = 1.0 - kr - kb;
  const double ys = full ? y : (y - 16) * 255.0 / 219.0;
  const double cs = full ? 1.0 : 255.0 / 224.0;
  const double up = (u - 128) * cs, vp = (v - 128) * cs;
  rgb[0] = ys + 2 * (1 - kr) * vp;
  rgb[1] = ys - 2 * (1 - kb) * kb / kg * up - 2 * (1 - kr) * kr / kg * vp;
  rgb[2] = ys + 2 * (1 - kb) * up;
  for (int c = 0; c < 3; ++c) rgb[c] = std::clamp(rgb[c], 0.0, 255.0);
}

// All 2^24 inputs in both ranges. The fixed-point coefficients are within
// 0.0017 of the reference ones (at most 0.21 over the chroma range) and the
// result is rounded once, so every channel lies within 1 of the reference.
TEST(PortableConvert, MatchesFloatingPointReferenceWithinOne) {
  constexpr double kTolerance = 1.0;
  uint8_t ys[256];
  for (int i = 0; i < 256; ++i) ys[i] = static_cast<uint8_t>(i);
  uint8_t us[256], vs[256], out[256 * 3];
  for (int full = 0; full <= 1; ++full) {
    double worst = 0;
    for (int u = 0; u < 256; ++u) {
      std::memset(us, u, sizeof us);
      for (int v = 0; v < 256; ++v) {
        std::memset(vs, v, sizeof vs);
        ASSERT_EQ(YuvRowToRgb24(256, out, ys, us, vs, static_cast<uint8_t>(full)), CONV_DONE);
        for (int y = 0; y < 256; ++y) {
          double ref[3];
          ReferenceRgb(y, u, v, full != 0, ref);
          for (int c = 0; c < 3; ++c) worst = std::max(worst, std::fabs(out[3 * y + c] - ref[c]));
        }
      }
    }
    EXPECT_LE(worst, kTolerance) << "full range " << full;
  }
}

struct StrideCase {
  uint16_t width;
  int32_t stride;  // luma; chroma rows are stride / 2 apart
};

// 4:2:0 pictures read luma at the given stride and chroma at half of it, and
// write exactly width pixels per row: width 101 reads luma at stride 102 and
// chroma at 51; wider strides leave junk between the rows. Full range with
// U = 128 makes blue equal to luma; V rows of 96, 160, 96 upsample to rows
// 96, 112, 144, 144, 112 (worked by hand), which red and green must follow.
TEST(PortableConvert, Picture420ReadsLumaAtStrideAndChromaAtHalfOfIt) {
  constexpr int kH = 5;
  const int vRows[3] = {96, 160, 96};
  const int vUp[kH] = {96, 112, 144, 144, 112};
  const StrideCase cases[] = {{101, 102}, {6, 12}, {5, 10}, {3, 9}};
  for (const StrideCase& c : cases) {
    const int cs = c.stride / 2, cw = (c.width + 1) / 2;
    ExactBytes y(c.stride * (kH - 1) + c.width), u(cs * 2 + cw), v(cs * 2 + cw);
    for (size_t i = 0; i < y.size(); ++i) y[i] = static_cast<uint8_t>((i * 7) % 251);
    std::memset(u.data(), 0, u.size());
    std::memset(v.data(), 0, v.size());
    for (int r = 0; r < 3; ++r) {
      std::memset(u.data() + r * cs, 128, cw);
      std::memset(v.data() + r * cs, vRows[r], cw);
    }
    for (const LayoutCase& layout : kLayouts) {
      SCOPED_TRACE(std::string(layout.name) + " width " + std::to_string(c.width) + " stride " +
                   std::to_string(c.stride));
      GuardedBytes out(c.width * kH * layout.bytes);
      ASSERT_EQ(layout.convert(CHROMA_420, y.data(), u.data(), v.data(), out.data(), c.width, kH, 1,
                               c.stride),
                CONV_DONE);
      EXPECT_TRUE(out.GuardsIntact());
      for (int r = 0; r < kH; ++r) {
        for (int x = 0; x < c.width; ++x) {
          const uint8_t* px = out.data() + (r * c.width + x) * layout.bytes;
          const int luma = y[r * c.stride + x];
          ASSERT_EQ(px[2 - layout.red], luma) << "row " << r << " column " << x;
          double ref[3];
          ReferenceRgb(luma, 128, vUp[r], true, ref);
          ASSERT_LE(std::fabs(px[layout.red] - ref[0]), 1.0) << "row " << r << " column " << x;
          ASSERT_LE(std::fabs(px[1] - ref[1]), 1.0) << "row " << r << " column " << x;
        }
      }
    }
  }
}

// A 4:4:4 picture wider than the conversion is read at its own stride.
TEST(PortableConvert, ReadsAtGivenStride) {
  constexpr int kW = 5, kH = 3, kStride = 9;
  ExactBytes y(kStride * (kH - 1) + kW), u(y.size()), v(y.size());
  for (size_t i = 0; i < y.size(); ++i) y[i] = static_cast<uint8_t>(10 + i);
  std::memset(u.data(), 128, u.size());
  std::memset(v.data(), 128, v.size());
  GuardedBytes out(kW * kH * 3);
  ASSERT_EQ(
      test::YuvToBgr24(CHROMA_444, y.data(), u.data(), v.data(), out.data(), kW, kH, 1, kStride),
      CONV_DONE);
  for (int r = 0; r < kH; ++r) {
    for (int x = 0; x < kW; ++x) {
      for (int c = 0; c < 3; ++c) EXPECT_EQ(out[(r * kW + x) * 3 + c], y[r * kStride + x]);
    }
  }
  EXPECT_TRUE(out.GuardsIntact());
}

struct BadCall {
  const char* name;
  int32_t chromaIdc;
  bool nullY, nullU, nullV, nullOut;
  uint16_t width, height;
  int32_t stride;
};

const BadCall kBadCalls[] = {
    {"null Y", CHROMA_444, true, false, false, false, 4, 2, 4},
    {"null U", CHROMA_420, false, true, false, false, 4, 2, 4},
    {"null V", CHROMA_444, false, false, true, false, 4, 2, 4},
    {"null out", CHROMA_420, false, false, false, true, 4, 2, 4},
    {"width 0", CHROMA_444, false, false, false, false, 0, 2, 4},
    {"height 0", CHROMA_420, false, false, false, false, 4, 0, 4},
    {"chromaIdc 2", 2, false, false, false, false, 4, 2, 4},
    {"4:2:0 stride below even width", CHROMA_420, false, false, false, false, 3, 2, 3},
    {"4:4:4 stride below width", CHROMA_444, false, false, false, false, 4, 2, 3},
};

TEST(PortableConvert, RejectsBadArgumentsWithoutWriting) {
  ExactBytes y(64), u(64), v(64);
  for (const LayoutCase& layout : kLayouts) {
    for (const BadCall& c : kBadCalls) {
      SCOPED_TRACE(std::string(layout.name) + ": " + c.name);
      GuardedBytes out(64);
      EXPECT_EQ(layout.convert(c.chromaIdc, c.nullY ? nullptr : y.data(),
                               c.nullU ? nullptr : u.data(), c.nullV ? nullptr : v.data(),
                               c.nullOut ? nullptr : out.data(), c.width, c.height, 0, c.stride),
                CONV_INVALID);
      EXPECT_TRUE(out.AllEqual(0xEE));
    }
  }
  uint8_t px[4] = {1, 2, 3, 4};
  for (const LayoutCase& layout : kLayouts) {
    EXPECT_EQ(layout.row(1, px, nullptr, u.data(), v.data(), 0), CONV_INVALID);
    EXPECT_EQ(layout.row(1, px, y.data(), nullptr, v.data(), 0), CONV_INVALID);
    EXPECT_EQ(layout.row(1, px, y.data(), u.data(), nullptr, 0), CONV_INVALID);
    EXPECT_EQ(layout.row(0, px, y.data(), u.data(), v.data(), 0), CONV_DONE);
    EXPECT_EQ(px[0], 1);
  }
}

// A 4:2:0 conversion needs its chroma row buffers; without them nothing is
// written. 4:4:4 allocates nothing.
TEST(PortableConvert, NoScratchMemoryFails420Only) {
  ExactBytes y(16), u(4), v(4);
  for (const LayoutCase& layout : kLayouts) {
    SCOPED_TRACE(layout.name);
    GuardedBytes out(16 * 4);
    base::FailAllocationAfter(0);
    EXPECT_EQ(layout.convert(CHROMA_420, y.data(), u.data(), v.data(), out.data(), 4, 4, 0, 4),
              CONV_INVALID);
    EXPECT_TRUE(out.AllEqual(0xEE));
    base::FailAllocationAfter(0);
    EXPECT_EQ(layout.convert(CHROMA_444, y.data(), y.data(), y.data(), out.data(), 4, 4, 0, 4),
              CONV_DONE);
    base::FailAllocationAfter(-1);
  }
}

}  // namespace
}  // namespace vellum
