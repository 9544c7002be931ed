// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Tests of the output buffer sizes.
#include "cli/output_format.h"

#include <gtest/gtest.h>
#include <vellum/vellumDecoder.h>

namespace vellum::tools {
namespace {

TEST(OutputBytes, SizesEveryFormat) {
  struct Case {
    int32_t format;
    uint32_t w, h;
    bool chroma444;
    uint64_t bytes;
  };
  const Case cases[] = {
      // 101 x 75 in 4:2:0: a 102 x 76 Y plane and two 51 x 38 chroma planes.
      {VELLUM_OUT_YUV_PLANAR, 101, 75, false, 102 * 76 + 2 * 51 * 38},
      {VELLUM_OUT_YUV_PLANAR, 100, 76, false, 100 * 76 * 3 / 2},
      {VELLUM_OUT_YUV_PLANAR, 7, 5, true, 105},
      {VELLUM_OUT_RGB24, 101, 75, false, 101 * 75 * 3},
      {VELLUM_OUT_BGR24, 7, 5, true, 105},
      {VELLUM_OUT_RGBA, 51, 51, false, 51 * 51 * 4},
      {VELLUM_OUT_BGRA, 1, 1, false, 4},
      {VELLUM_OUT_RGBA_PREMULTIPLIED, 65535, 65535, false, uint64_t{65535} * 65535 * 4},
      {5, 10, 10, false, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OutputBytes(c.format, c.w, c.h, c.chroma444), c.bytes) << c.format;
  }
}

TEST(FitInside, ScalesTheLongerSideToTheBoxAndKeepsSmallImages) {
  struct Case {
    uint32_t box, w, h, fitW, fitH;
  };
  const Case cases[] = {
      {128, 320, 240, 128, 96},   // 4:3 landscape
      {128, 201, 151, 128, 96},   // 96.16 rounds down
      {128, 151, 201, 96, 128},   // portrait
      {128, 300, 299, 128, 128},  // 127.57 rounds up
      {128, 65535, 1, 128, 1},    // a sliver keeps one row
      {128, 128, 128, 128, 128},  // already fits
      {256, 160, 120, 160, 120},  // smaller than the box: not enlarged
      {1, 65535, 65535, 1, 1},
  };
  for (const Case& c : cases) {
    uint32_t w = c.w;
    uint32_t h = c.h;
    FitInside(c.box, &w, &h);
    EXPECT_EQ(w, c.fitW) << c.w << "x" << c.h << " in " << c.box;
    EXPECT_EQ(h, c.fitH) << c.w << "x" << c.h << " in " << c.box;
  }
}

}  // namespace
}  // namespace vellum::tools
