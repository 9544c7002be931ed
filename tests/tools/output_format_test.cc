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

}  // namespace
}  // namespace vellum::tools
