// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Tests of the PNG writer: pixels read back by libpng, and failures.
#include "cli/png_output.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "metadata_fixtures.h"
#include "png_read.h"

namespace vellum::tools {
namespace {

// Writes PNG files with WritePng and reads them back through the helpers of png_read.h, so the
// writer is not checked against itself. One test covers pixels, one covers which metadata is kept
// or reported as left out, and the last covers calls that must fail with a reason. Files get their
// names from TempPath and are removed after each round.
std::string TempPath(const char* name) {
  // The leading colons are needed because plain testing means vellum::tools::testing here. The
  // process id keeps test processes that run at the same time from sharing a file.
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
      // The i / 7 term keeps the pattern from repeating every 256 bytes, so shifted rows or pixels
      // show up. Byte 8 is 296 + 1 = 297, stored as 41.
      pixels[i] = static_cast<uint8_t>(i * 37 + i / 7);
    }
    std::string path = TempPath("rw.png");
    std::string why;
    std::string left_out;
    ASSERT_TRUE(WritePng(path, pixels, c.w, c.h, c.channels, {}, &left_out, &why)) << why;
    EXPECT_EQ(left_out, "");
    testing::PngPixels png;
    ASSERT_TRUE(testing::ReadPng(path, &png, &why)) << why;
    EXPECT_EQ(png.width, c.w);
    EXPECT_EQ(png.height, c.h);
    EXPECT_EQ(png.channels, c.channels);
    EXPECT_EQ(png.pixels, pixels);
    unlink(path.c_str());
  }
}

TEST(WritePng, CarriesTheMetadataOrNamesWhatItLeftOut) {
  const std::vector<uint8_t> rgb_profile = testing::TinyIccProfile("RGB ");
  const std::vector<uint8_t> grey_profile = testing::TinyIccProfile("GRAY");
  const std::vector<uint8_t> exif = testing::ExifWithOrientation(6, true);
  // The bytes start with "Exif" and two zeros, not with a TIFF byte order mark.
  const std::vector<uint8_t> not_exif = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0};
  const std::string xmp = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>";
  // This is a view into xmp, which therefore has to outlive the cases.
  const std::span<const uint8_t> xmp_bytes(reinterpret_cast<const uint8_t*>(xmp.data()),
                                           xmp.size());
  struct Case {
    const char* name;
    PngMetadata metadata;
    bool icc_kept, exif_kept;
    const char* left_out;
  };
  const Case cases[] = {
      {"all three", {rgb_profile, exif, xmp_bytes}, true, true, ""},
      {"grey profile on RGB", {grey_profile, exif, {}}, false, true, "the ICC profile ("},
      {"exif with its JPEG prefix", {rgb_profile, not_exif, {}}, true, false,
       "the EXIF (not a TIFF structure)"},
  };
  const std::vector<uint8_t> pixels(4 * 3 * 2, 0x80);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = TempPath("meta.png");
    std::string why;
    std::string left_out;
    ASSERT_TRUE(WritePng(path, pixels, 4, 2, 3, c.metadata, &left_out, &why)) << why;
    // rfind from position 0 is a prefix test. An empty prefix matches anything, so the next line
    // also requires left_out to be empty exactly when nothing is expected there.
    EXPECT_EQ(left_out.rfind(c.left_out, 0), 0u) << left_out;
    EXPECT_EQ(left_out.empty(), *c.left_out == '\0') << left_out;
    testing::PngMetadataChunks chunks;
    ASSERT_TRUE(testing::ReadPngMetadata(path, &chunks, &why)) << why;
    EXPECT_EQ(chunks.icc, c.icc_kept ? rgb_profile : std::vector<uint8_t>{});
    EXPECT_EQ(chunks.exif, c.exif_kept ? exif : std::vector<uint8_t>{});
    EXPECT_EQ(chunks.xmp, c.metadata.xmp.empty() ? "" : xmp);
    testing::PngPixels png;
    ASSERT_TRUE(testing::ReadPng(path, &png, &why)) << why;
    EXPECT_EQ(png.pixels, pixels);
    unlink(path.c_str());
  }
}

TEST(WritePng, ReportsFilesThatCannotBeCreated) {
  // Three bytes match a 1x1 RGB image, so the first call can fail only on its path. The second
  // asks for 2x1, which needs six bytes.
  std::vector<uint8_t> pixels(3);
  std::string why;
  std::string left_out;
  EXPECT_FALSE(WritePng("/nonexistent-dir/x.png", pixels, 1, 1, 3, {}, &left_out, &why));
  EXPECT_NE(why.find("No such file or directory"), std::string::npos) << why;
  EXPECT_FALSE(WritePng(TempPath("small.png"), pixels, 2, 1, 3, {}, &left_out, &why));
  EXPECT_NE(why.find("does not match"), std::string::npos) << why;
}

}  // namespace
}  // namespace vellum::tools
