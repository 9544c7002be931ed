// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Tests of the PNG writer: pixels read back by libpng, and failures.
#include "cli/png_output.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "png_read.h"

namespace vellum::tools {
namespace {

std::string TempPath(const char* name) {
  return ::testing::TempDir() + "png_output_" + std::to_string(getpid()) + "_" + name;
}

TEST(WritePng, PixelsReadBackUnchanged) {
  struct Case {
    uint32_t w, h;
    int channels;
  };
  const Case cases[] = {{1, 1, 3}, {5, 3, 3}, {7, 2, 4}, {64, 33, 4}};
  for (const Case& c : cases) {
    std::vector<uint8_t> pixels(size_t{c.w} * c.h * static_cast<size_t>(c.channels));
    for (size_t i = 0; i < pixels.size(); ++i) {
      pixels[i] = static_cast<uint8_t>(i * 37 + i / 7);
    }
    std::string path = TempPath("rw.png");
    std::string why;
    ASSERT_TRUE(WritePng(path, pixels, c.w, c.h, c.channels, &why)) << why;
    testing::PngPixels png;
    ASSERT_TRUE(testing::ReadPng(path, &png, &why)) << why;
    EXPECT_EQ(png.width, c.w);
    EXPECT_EQ(png.height, c.h);
    EXPECT_EQ(png.channels, c.channels);
    EXPECT_EQ(png.pixels, pixels);
    unlink(path.c_str());
  }
}

TEST(WritePng, ReportsFilesThatCannotBeCreated) {
  std::vector<uint8_t> pixels(3);
  std::string why;
  EXPECT_FALSE(WritePng("/nonexistent-dir/x.png", pixels, 1, 1, 3, &why));
  EXPECT_NE(why.find("No such file or directory"), std::string::npos) << why;
  EXPECT_FALSE(WritePng(TempPath("small.png"), pixels, 2, 1, 3, &why));
  EXPECT_NE(why.find("does not match"), std::string::npos) << why;
}

}  // namespace
}  // namespace vellum::tools
