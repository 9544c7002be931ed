// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Tests of the alpha-plane writer, straight and premultiplying, and of the
// RGB-plane packer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "output/alpha_planes.h"
#include "output/copy_rgb_planes.h"
#include "output/test_buffers.h"

namespace vellum {
namespace {

using testing::ExactBytes;
using testing::GuardedBytes;

struct PremultiplyCase {
  uint8_t c, a, expected;
};

// Premultiplying alpha writer: hand-worked values; alpha 255 leaves the
// pixel alone.
TEST(MergeAlpha, PremultipliesHandWorkedValues) {
  const PremultiplyCase cases[] = {
      {200, 128, 100}, {255, 254, 253}, {255, 1, 0}, {0, 0, 0}, {255, 0, 0}, {77, 255, 77},
  };
  for (const PremultiplyCase& c : cases) {
    SCOPED_TRACE("c " + std::to_string(c.c) + " a " + std::to_string(c.a));
    GuardedBytes px(4);
    uint8_t* p = px.data();
    p[0] = p[1] = p[2] = c.c;
    p[3] = 0x5A;
    EXPECT_EQ(MergeAlpha(&c.a, 1, p, 1, 1, true), CONV_DONE);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(p[i], c.expected);
    EXPECT_EQ(p[3], c.a);
    EXPECT_TRUE(px.GuardsIntact());
  }
  const uint8_t a = 1;
  EXPECT_EQ(MergeAlpha(&a, 1, nullptr, 1, 1, true), CONV_INVALID);
}

// All 65,536 (value, alpha) pairs in one 256 x 256 picture, each colour byte
// carrying a different value. Reference: x = c a / 255 in floating point;
// the result is x rounded down, except one lower where x is a non-zero
// integer (the multiplier 257 / 65536 lies just below 1 / 255), so it always
// lies in [x - 1, x].
TEST(MergeAlpha, PremultipliesAllValueAlphaPairs) {
  constexpr int kN = 256 * 256;
  GuardedBytes buf(kN * 4);
  ExactBytes alpha(kN);
  uint8_t* p = buf.data();
  auto colour = [](int c, int k) { return (c + 85 * k) & 255; };
  for (int a = 0; a < 256; ++a) {
    for (int c = 0; c < 256; ++c) {
      uint8_t* px = p + (a * 256 + c) * 4;
      for (int k = 0; k < 3; ++k) px[k] = static_cast<uint8_t>(colour(c, k));
      px[3] = 0;
      alpha[a * 256 + c] = static_cast<uint8_t>(a);
    }
  }
  ASSERT_EQ(MergeAlpha(alpha.data(), 256, p, 256, 256, true), CONV_DONE);
  ASSERT_TRUE(buf.GuardsIntact());
  for (int a = 0; a < 256; ++a) {
    for (int c = 0; c < 256; ++c) {
      const uint8_t* px = p + (a * 256 + c) * 4;
      ASSERT_EQ(px[3], a);
      for (int k = 0; k < 3; ++k) {
        const int value = colour(c, k);
        const int got = px[k];
        if (a == 255) {
          ASSERT_EQ(got, value);
          continue;
        }
        const double x = value * a / 255.0;
        ASSERT_GE(got, x - 1.0) << "c " << value << " a " << a;
        ASSERT_LE(got, x) << "c " << value << " a " << a;
        const int product = value * a;
        const int exact = product / 255 - (product != 0 && product % 255 == 0 ? 1 : 0);
        ASSERT_EQ(got, exact) << "c " << value << " a " << a;
      }
    }
  }
}

struct AlphaCase {
  const char* name;
  uint16_t width, height;
  int32_t stride;
  bool accepted;
};

// Byte 3 takes the alpha sample at the given stride; colour bytes stay; a
// stride below the width is refused.
TEST(MergeAlpha, HonoursStrideAndKeepsColourBytes) {
  const AlphaCase cases[] = {
      {"width 5 stride 6", 5, 3, 6, true}, {"width 5 stride 5", 5, 3, 5, true},
      {"width 5 stride 8", 5, 3, 8, true}, {"width 5 stride 4", 5, 3, 4, false},
      {"width 1 stride 2", 1, 1, 2, true},
  };
  for (const AlphaCase& c : cases) {
    SCOPED_TRACE(c.name);
    ExactBytes a(static_cast<size_t>(c.stride) * (c.height - 1) + c.width);
    for (size_t i = 0; i < a.size(); ++i) a[i] = static_cast<uint8_t>(i * 11 + 1);
    GuardedBytes out(size_t{c.width} * c.height * 4, 0x40);
    const uint32_t r = MergeAlpha(a.data(), c.stride, out.data(), c.width, c.height, false);
    EXPECT_TRUE(out.GuardsIntact());
    if (!c.accepted) {
      EXPECT_EQ(r, CONV_INVALID);
      EXPECT_TRUE(out.AllEqual(0x40));
      continue;
    }
    EXPECT_EQ(r, CONV_DONE);
    for (int row = 0; row < c.height; ++row) {
      for (int x = 0; x < c.width; ++x) {
        const uint8_t* px = out.data() + (row * c.width + x) * 4;
        EXPECT_EQ(px[3], a[row * c.stride + x]) << row << "," << x;
        EXPECT_EQ(px[0], 0x40);
        EXPECT_EQ(px[1], 0x40);
        EXPECT_EQ(px[2], 0x40);
      }
    }
  }
  uint8_t px[4] = {};
  ExactBytes a(8);
  for (bool premultiply : {false, true}) {
    EXPECT_EQ(MergeAlpha(nullptr, 2, px, 1, 1, premultiply), CONV_INVALID);
    EXPECT_EQ(MergeAlpha(a.data(), 2, nullptr, 1, 1, premultiply), CONV_INVALID);
    EXPECT_EQ(MergeAlpha(a.data(), 2, px, 0, 1, premultiply), CONV_INVALID);
    EXPECT_EQ(MergeAlpha(a.data(), 2, px, 1, 0, premultiply), CONV_INVALID);
  }
}

// Every alpha and colour value at a stride above the width: byte 3 := the
// alpha sample and, premultiplying, each colour byte c := c a / 255 as
// worked out above (alpha 255 leaves it), computed here pixel by pixel.
TEST(MergeAlpha, WritesThenPremultipliesEveryPair) {
  constexpr uint16_t kW = 256, kH = 256;
  constexpr int32_t kStride = kW + 3;
  ExactBytes a(static_cast<size_t>(kStride) * (kH - 1) + kW);
  std::vector<uint8_t> colour(size_t{kW} * kH * 4);
  for (int row = 0; row < kH; ++row) {
    for (int x = 0; x < kW; ++x) {
      a[static_cast<size_t>(row) * kStride + x] = static_cast<uint8_t>(row);
      for (int k = 0; k < 4; ++k) colour[(row * kW + x) * 4 + k] = static_cast<uint8_t>(x + 85 * k);
    }
  }
  for (bool premultiply : {false, true}) {
    SCOPED_TRACE(premultiply ? "premultiplied" : "straight");
    GuardedBytes want(colour.size()), got(colour.size());
    std::memcpy(want.data(), colour.data(), colour.size());
    std::memcpy(got.data(), colour.data(), colour.size());
    for (int row = 0; row < kH; ++row) {
      for (int x = 0; x < kW; ++x) {
        uint8_t* px = want.data() + (row * kW + x) * 4;
        const int alpha = a[static_cast<size_t>(row) * kStride + x];
        px[3] = static_cast<uint8_t>(alpha);
        if (!premultiply || alpha == 255) continue;
        for (int k = 0; k < 3; ++k) {
          const int product = px[k] * alpha;
          px[k] =
              static_cast<uint8_t>(product / 255 - (product != 0 && product % 255 == 0 ? 1 : 0));
        }
      }
    }
    ASSERT_EQ(MergeAlpha(a.data(), kStride, got.data(), kW, kH, premultiply), CONV_DONE);
    EXPECT_EQ(got.bytes(), want.bytes());
    EXPECT_TRUE(got.GuardsIntact());
  }
  uint8_t px[4] = {};
  EXPECT_EQ(MergeAlpha(a.data(), 4, px, 5, 1, true), CONV_INVALID);  // stride below width
  EXPECT_EQ(MergeAlpha(nullptr, 8, px, 1, 1, true), CONV_INVALID);
}

struct RgbPlanesCase {
  int32_t withAlpha, reversed;
  int bytes;
  int first, last;  // plane that lands in byte 0 and byte 2
};

// Three 3 x 2 planes read at stride 5, packed in each of the four layouts.
TEST(CopyRgbPlanes, PacksEveryLayoutAtStride) {
  constexpr int kW = 3, kH = 2, kStride = 5;
  ExactBytes planes[3] = {ExactBytes(kStride + kW), ExactBytes(kStride + kW),
                          ExactBytes(kStride + kW)};
  for (int p = 0; p < 3; ++p) {
    for (size_t i = 0; i < planes[p].size(); ++i) planes[p][i] = static_cast<uint8_t>(p * 100 + i);
  }
  const RgbPlanesCase cases[] = {
      {0, 0, 3, 0, 2}, {0, 1, 3, 2, 0}, {1, 0, 4, 0, 2}, {1, 1, 4, 2, 0}};
  for (const RgbPlanesCase& c : cases) {
    SCOPED_TRACE("withAlpha " + std::to_string(c.withAlpha) + " reversed " +
                 std::to_string(c.reversed));
    GuardedBytes out(kW * kH * c.bytes);
    ASSERT_EQ(CopyRgbPlanes(
                  {planes[0].data(), planes[1].data(), planes[2].data(), kStride, kStride, kStride},
                  out.data(), kW, kH, c.withAlpha, c.reversed),
              CONV_DONE);
    EXPECT_TRUE(out.GuardsIntact());
    for (int r = 0; r < kH; ++r) {
      for (int x = 0; x < kW; ++x) {
        const uint8_t* px = out.data() + (r * kW + x) * c.bytes;
        const int at = r * kStride + x;
        EXPECT_EQ(px[0], planes[c.first][at]);
        EXPECT_EQ(px[1], planes[1][at]);
        EXPECT_EQ(px[2], planes[c.last][at]);
        if (c.bytes == 4) {
          EXPECT_EQ(px[3], 255);
        }
      }
    }
  }
  GuardedBytes out(64);
  EXPECT_EQ(CopyRgbPlanes(
                {planes[0].data(), planes[1].data(), planes[2].data(), kStride, kW - 1, kStride},
                out.data(), kW, kH, 0, 0),
            CONV_INVALID);
  EXPECT_EQ(CopyRgbPlanes({nullptr, planes[1].data(), planes[2].data(), kStride, kStride, kStride},
                          out.data(), kW, kH, 0, 0),
            CONV_INVALID);
  EXPECT_TRUE(out.AllEqual(0xEE));
}

}  // namespace
}  // namespace vellum
