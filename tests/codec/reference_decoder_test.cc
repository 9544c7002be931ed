// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The reference decoder agrees with the ffmpeg command on every 8-bit fixture.
#include <gtest/gtest.h>

#include <ostream>

#include <fstream>
#include <map>
#include <string>

#include "codec/codec_test_support.h"
#include "reference/reference_decoder.h"

namespace vellum {
namespace {

// name -> MD5 from ffmpeg-decoded.md5, written by make-fixtures.sh with the ffmpeg command.
std::map<std::string, std::string> FfmpegSums() {
  std::map<std::string, std::string> sums;
  // If the list cannot be opened, the first extraction fails and the map stays empty.
  std::ifstream in(std::string(VELLUM_FIXTURES_DIR) + "/ffmpeg-decoded.md5");
  // Each entry is the digest first and the name second, split at whitespace, so a fixture name
  // must not contain a space.
  std::string sum, name;
  while (in >> sum >> name) sums[name] = sum;
  return sums;
}

struct ReferenceCase {
  // Names the fixture to load and is also the key into the ffmpeg sums, so a new case needs an
  // entry there under the same spelling.
  const char* file;
  size_t pictures;
  int width;
  int height;
  const char* format;
};

// Shown in test output; printing the bytes would read struct padding.
void PrintTo(const ReferenceCase& c, std::ostream* os) {
  *os << c.file;
}

const ReferenceCase kReferenceCases[] = {
    {"still_420_102x76.hevc", 1, 102, 76, "yuv420p"},
    {"crop_lt_420_128x96.hevc", 1, 128, 96, "yuv420p"},
    {"still_444_64x64.hevc", 1, 64, 64, "yuv444p"},
    {"still_444_101x75.hevc", 1, 101, 75, "yuv444p"},
    {"still_444_17x17.hevc", 1, 17, 17, "yuv444p"},
    {"still_420_4slices_256x192.hevc", 1, 256, 192, "yuv420p"},
    {"ponly_10f_160x120.hevc", 10, 160, 120, "yuv420p"},
    {"reorder_still_128x96.hevc", 1, 128, 96, "yuv420p"},
    {"reorder_8f_64x48.hevc", 8, 64, 48, "yuv420p"},
    {"flat_420_3840x2160.hevc", 1, 3840, 2160, "yuv420p"},
    {"still_422_64x48.hevc", 1, 64, 48, "yuv422p"},
    {"alpha_grey_420_102x76.hevc", 1, 102, 76, "yuv420p"},
    {"photo_420_1920x1080.hevc", 1, 1920, 1080, "yuv420p"},
    {"anim_ponly_30f_320x240.hevc", 30, 320, 240, "yuv420p"},
    {"anim_ponly_5f_64x48.hevc", 5, 64, 48, "yuv420p"},
};

// The base already brings in the gtest fixture, so the parameter comes from WithParamInterface;
// TestWithParam would add a second ::testing::Test base.
class ReferenceDecoderTest : public test::QuietStderrTest,
                             public ::testing::WithParamInterface<ReferenceCase> {};

TEST_P(ReferenceDecoderTest, MatchesFfmpegCommand) {
  const ReferenceCase& c = GetParam();
  const auto pictures = reference::DecodeStream(test::LoadFixture(c.file));
  // Stops here on a wrong count: with no pictures the loop below would check nothing.
  ASSERT_EQ(pictures.size(), c.pictures);
  for (const auto& picture : pictures) {
    EXPECT_EQ(picture.width, c.width);
    EXPECT_EQ(picture.height, c.height);
    EXPECT_EQ(picture.pixelFormat, c.format);
  }
  // One digest covers all pictures of the stream, so a mismatch does not tell which picture
  // differs. A file missing from the list compares against an empty string, because operator[]
  // inserts one.
  EXPECT_EQ(reference::PlanesMd5(pictures), FfmpegSums()[c.file]);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ReferenceDecoderTest, ::testing::ValuesIn(kReferenceCases),
                         [](const auto& info) {
                           std::string name = info.param.file;
                           // gtest accepts only letters, digits and underscores in these names, so
                           // the extension goes: still_420_102x76.hevc becomes still_420_102x76.
                           // Stems must therefore differ between cases.
                           return name.substr(0, name.find('.'));
                         });

TEST(ReferenceSplitTest, OneAccessUnitPerPicture) {
  EXPECT_EQ(reference::SplitAccessUnits(test::LoadFixture("ponly_10f_160x120.hevc")).size(), 10u);
}

}  // namespace
}  // namespace vellum
