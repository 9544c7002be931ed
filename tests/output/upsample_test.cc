// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Tests of the 4:2:0 chroma upsampler: hand-worked rows, a floating-point
// bilinear reference, and independence of the U and V lanes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "output/table_converters.h"
#include "output/test_buffers.h"
#include "output/upsample_chroma.h"

namespace vellum {
namespace {

using testing::ExactBytes;

struct UpsampleCase {
  const char* name;
  uint16_t width, height;
  std::vector<std::vector<uint8_t>> chroma;    // rows of (width + 1) / 2 samples
  std::vector<std::vector<uint8_t>> expected;  // rows of width samples
};

const UpsampleCase kUpsampleCases[] = {
    {"4x1", 4, 1, {{0, 255}}, {{0, 64, 191, 255}}},
    {"4x4",
     4,
     4,
     {{0, 255}, {255, 0}},
     {{0, 64, 191, 255}, {64, 96, 159, 191}, {191, 159, 96, 64}, {255, 191, 64, 0}}},
    {"3x4",
     3,
     4,
     {{0, 0}, {255, 255}},
     {{0, 0, 0}, {64, 64, 64}, {191, 191, 191}, {255, 255, 255}}},
    {"1x1", 1, 1, {{77}}, {{77}}},
    {"2x1", 2, 1, {{200}}, {{200, 200}}},
    {"1x3 uses two chroma rows", 1, 3, {{0}, {255}}, {{0}, {64}, {191}}},
};

// The hand-worked rows, with U and V given the same planes, at the exact
// chroma row length and at a wider chroma stride.
TEST(UpsampleChromaPlanes, HandWorkedRows) {
  for (const UpsampleCase& c : kUpsampleCases) {
    for (int pad : {0, 3}) {
      SCOPED_TRACE(std::string(c.name) + " pad " + std::to_string(pad));
      const int cw = (c.width + 1) / 2;
      const int cs = cw + pad;
      const size_t rows = c.chroma.size();
      ExactBytes u(cs * (rows - 1) + cw), v(u.size());
      for (size_t r = 0; r < rows; ++r) {
        for (int j = 0; j < cw; ++j) u[r * cs + j] = v[r * cs + j] = c.chroma[r][j];
      }
      ExactBytes uo(size_t{c.width} * c.height), vo(uo.size());
      test::UpsampleChromaPlanes(c.width, c.height, u.data(), v.data(), uo.data(), vo.data(), cs);
      for (int r = 0; r < c.height; ++r) {
        for (int x = 0; x < c.width; ++x) {
          EXPECT_EQ(uo[r * c.width + x], c.expected[r][x]) << "U row " << r << " column " << x;
          EXPECT_EQ(vo[r * c.width + x], c.expected[r][x]) << "V row " << r << " column " << x;
        }
      }
    }
  }
}

// Bilinear interpolation in floating point: output sample (x, r) lies at
// chroma position ((x - 0.5) / 2, (r - 0.5) / 2), between the chroma samples
// around it with positions clamped to the plane (edge samples repeated).
double ReferenceSample(const uint8_t* c, int cw, int ch, int stride, int x, int r) {
  const double px = (x - 0.5) / 2, py = (r - 0.5) / 2;
  const int x0 = static_cast<int>(std::floor(px)), y0 = static_cast<int>(std::floor(py));
  const double fx = px - x0, fy = py - y0;
  auto at = [&](int j, int i) {
    return c[std::clamp(i, 0, ch - 1) * stride + std::clamp(j, 0, cw - 1)];
  };
  return (1 - fy) * ((1 - fx) * at(x0, y0) + fx * at(x0 + 1, y0)) +
         fy * ((1 - fx) * at(x0, y0 + 1) + fx * at(x0 + 1, y0 + 1));
}

// Random planes of every parity class: the two-stage integer rounding keeps
// every sample within 1 of the exact 9/16, 3/16, 3/16, 1/16 weighting.
TEST(UpsampleChromaPlanes, WithinOneOfBilinearReference) {
  const uint32_t seed = testing::TestSeed();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  for (int w : {1, 2, 3, 4, 7, 10, 33}) {
    for (int h : {1, 2, 3, 6, 9}) {
      const int cw = (w + 1) / 2, ch = (h + 1) / 2;
      ExactBytes u(cw * ch), v(cw * ch);
      testing::FillRandom(u.data(), u.size(), &rng);
      testing::FillRandom(v.data(), v.size(), &rng);
      ExactBytes uo(w * h), vo(w * h);
      test::UpsampleChromaPlanes(w, h, u.data(), v.data(), uo.data(), vo.data(), cw);
      for (int r = 0; r < h; ++r) {
        for (int x = 0; x < w; ++x) {
          ASSERT_LE(std::fabs(uo[r * w + x] - ReferenceSample(u.data(), cw, ch, cw, x, r)), 1.0)
              << w << "x" << h << " U at " << x << "," << r;
          ASSERT_LE(std::fabs(vo[r * w + x] - ReferenceSample(v.data(), cw, ch, cw, x, r)), 1.0)
              << w << "x" << h << " V at " << x << "," << r;
        }
      }
    }
  }
}

// U and V share one 32-bit word per sample: a carry or a shifted-in bit
// crossing the lanes would make one plane's output depend on the other's.
// Each plane must come out the same next to all-0, all-255 and random
// partners.
TEST(UpsampleChromaPlanes, LanesAreIndependent) {
  const uint32_t seed = testing::TestSeed();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  constexpr int kW = 17, kH = 8, kCw = 9, kCh = 4;
  ExactBytes a(kCw * kCh), zeros(kCw * kCh), ones(kCw * kCh), other(kCw * kCh);
  testing::FillRandom(a.data(), a.size(), &rng);
  testing::FillRandom(other.data(), other.size(), &rng);
  std::fill(ones.data(), ones.data() + ones.size(), 255);
  std::fill(zeros.data(), zeros.data() + zeros.size(), 0);
  ExactBytes first(kW * kH), second(kW * kH), scratch(kW * kH);
  test::UpsampleChromaPlanes(kW, kH, a.data(), zeros.data(), first.data(), scratch.data(), kCw);
  for (const ExactBytes* partner : {&ones, &other, &a}) {
    test::UpsampleChromaPlanes(kW, kH, a.data(), partner->data(), second.data(), scratch.data(),
                               kCw);
    EXPECT_TRUE(std::equal(first.data(), first.data() + first.size(), second.data())) << "U lane";
    test::UpsampleChromaPlanes(kW, kH, partner->data(), a.data(), scratch.data(), second.data(),
                               kCw);
    EXPECT_TRUE(std::equal(first.data(), first.data() + first.size(), second.data())) << "V lane";
  }
}

}  // namespace
}  // namespace vellum
