// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Tests that every 4:2:0 converter, portable and SSE2, gives the bytes of
// the 4:4:4 conversion of the same picture upsampled as whole planes, for
// every width class, odd and even heights, wide strides and both ranges.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "cpu/cpu_features.h"
#include "output/convert_routines.h"
#include "output/table_converters.h"
#include "output/test_buffers.h"
#include "output/upsample_chroma.h"
#include "output/yuv_to_rgb.h"
#if VELLUM_HAVE_SSE2
#include "output/yuv_to_rgb_sse2.h"
#endif

namespace vellum {
namespace {

using testing::ExactBytes;
using testing::GuardedBytes;

struct ConverterCase {
  const char* name;
  test::PictureConverter* convert;
  int bytes;
  bool sse2;
};

const ConverterCase kConverters[] = {
    {"YuvToRgb24", test::YuvToRgb24, 3, false},
    {"YuvToBgr24", test::YuvToBgr24, 3, false},
    {"YuvToRgba", test::YuvToRgba, 4, false},
    {"YuvToBgra", test::YuvToBgra, 4, false},
#if VELLUM_HAVE_SSE2
    {"YuvToRgb24Sse2", test::YuvToRgb24Sse2, 3, true},
    {"YuvToBgr24Sse2", test::YuvToBgr24Sse2, 3, true},
    {"YuvToRgbaSse2", test::YuvToRgbaSse2, 4, true},
    {"YuvToBgraSse2", test::YuvToBgraSse2, 4, true},
#endif
};

// A random 4:2:0 picture at luma stride `stride`, each plane ending its own
// allocation at an odd address (the last row of each holds only the samples
// in use), and the same picture as three packed 4:4:4 planes of stride
// width: the luma copied, the chroma by UpsampleChromaPlanes.
struct Picture {
  Picture(int w, int h, int stride, std::mt19937* rng)
      : chromaStride(stride / 2),
        y(static_cast<size_t>(stride) * (h - 1) + w, 1),
        u(static_cast<size_t>(chromaStride) * ((h + 1) / 2 - 1) + (w + 1) / 2, 1),
        v(u.size(), 1),
        y444(static_cast<size_t>(w) * h),
        u444(y444.size()),
        v444(y444.size()) {
    testing::FillRandom(y.data(), y.size(), rng);
    testing::FillRandom(u.data(), u.size(), rng);
    testing::FillRandom(v.data(), v.size(), rng);
    for (int r = 0; r < h; ++r) {
      std::memcpy(y444.data() + static_cast<size_t>(r) * w,
                  y.data() + static_cast<size_t>(r) * stride, w);
    }
    test::UpsampleChromaPlanes(static_cast<uint16_t>(w), static_cast<uint16_t>(h), u.data(),
                               v.data(), u444.data(), v444.data(), chromaStride);
  }
  int chromaStride;
  ExactBytes y, u, v;
  std::vector<uint8_t> y444, u444, v444;
};

// Widths 1 to 40 and 1917 cover every remainder of the 8-pixel conversion
// step and of the chroma steps, at both parities; heights 1 to 6 and 9 give
// the single-row picture, both parities of the last row and more than one
// row pair. The outputs are pre-filled differently, so a byte one call does
// not write shows; guards catch writes outside.
TEST(Convert420, EqualsConversionOfUpsampledPicture) {
  CpuFeatures features{};
  const bool sse2 = ProbeCpuFeatures(&features)->sse2 != 0;
  const uint32_t seed = testing::TestSeed();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  std::vector<int> widths;
  for (int w = 1; w <= 40; ++w) widths.push_back(w);
  widths.push_back(1917);
  for (int w : widths) {
    for (int h : {1, 2, 3, 4, 5, 6, 9}) {
      for (int extra : {0, 6}) {
        const int stride = ((w + 1) & ~1) + extra;
        const Picture p(w, h, stride, &rng);
        for (const ConverterCase& c : kConverters) {
          if (c.sse2 && !sse2) continue;
          for (uint8_t full : {0, 1}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(w) + "x" + std::to_string(h) +
                         " stride " + std::to_string(stride) + " full " + std::to_string(full));
            const size_t n = static_cast<size_t>(w) * h * c.bytes;
            GuardedBytes got(n, 0x11), want(n, 0x22);
            const uint16_t width = static_cast<uint16_t>(w), height = static_cast<uint16_t>(h);
            ASSERT_EQ(c.convert(CHROMA_420, p.y.data(), p.u.data(), p.v.data(), got.data(), width,
                                height, full, stride),
                      CONV_DONE);
            ASSERT_EQ(c.convert(CHROMA_444, p.y444.data(), p.u444.data(), p.v444.data(),
                                want.data(), width, height, full, w),
                      CONV_DONE);
            ASSERT_EQ(got.bytes(), want.bytes());
            ASSERT_TRUE(got.GuardsIntact());
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace vellum
