// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// `vellum decode` on the samples: every file it writes must hold what the
// library itself delivers for the same request.
#include <gtest/gtest.h>
#include <vellum/vellumDecoder.h>

#include "library_reference.h"
#include "png_read.h"
#include "tool_runner.h"

namespace vellum::tools::testing {
namespace {

// How samples/make-samples.sh made each sample.
struct Sample {
  // Goes to SamplePath and also ends the name of each parameterised test, so it may hold only
  // letters, digits and underscores, as googletest requires.
  const char* name;
  int32_t width, height;
  // Picks the format a plain decode is compared in: RGBA and four PNG channels when set, otherwise
  // RGB24 and three.
  bool alpha;
  int32_t frames;
};
// The order matters: the AnimationDecode tests take the animation as kSamples[2].
const Sample kSamples[] = {
    {"photo", 320, 240, false, 1},
    {"alpha", 201, 151, true, 1},
    {"animation", 160, 120, false, 12},
};

// googletest finds this by argument-dependent lookup and prints the sample's name in failure
// messages in place of a dump of the struct's bytes.
void PrintTo(const Sample& s, std::ostream* os) {
  *os << s.name;
}

class SampleDecode : public ::testing::TestWithParam<Sample> {};

// Runs `decode` with `extra` options to a PNG and compares it with the
// library's frame `frame` in `format` at the requested size.
void ExpectPngMatchesLibrary(const Sample& s, const std::vector<std::string>& extra, int32_t frame,
                             int32_t format, int32_t width, int32_t height) {
  std::string png_path = ScratchDir() + "/out.png";
  std::vector<std::string> args = {"decode", SamplePath(s.name), "-o", png_path};
  args.insert(args.end(), extra.begin(), extra.end());
  ToolRun run = RunTool(args);
  // An ASSERT here returns from this helper only. A test that calls it twice still makes its
  // second call after the first has failed.
  ASSERT_EQ(run.exit_code, 0) << run.err;
  PngPixels png;
  std::string why;
  ASSERT_TRUE(ReadPng(png_path, &png, &why)) << why;
  EXPECT_TRUE(png.eight_bit);
  EXPECT_EQ(png.width, static_cast<uint32_t>(width));
  EXPECT_EQ(png.height, static_cast<uint32_t>(height));
  EXPECT_EQ(png.channels, format == VELLUM_OUT_RGB24 ? 3 : 4);
  auto ref = LibraryDecode(ReadBytes(SamplePath(s.name)), frame, format, width, height, false);
  // LibraryDecode delivers every frame up to the requested one, so frame 0 gives one entry and the
  // requested frame is the last.
  ASSERT_EQ(ref.size(), static_cast<size_t>(frame + 1));
  ASSERT_EQ(ref.back().result, VELLUM_OK);
  // EXPECT_TRUE on the comparison keeps a failure short; EXPECT_EQ would try to print both pixel
  // vectors.
  EXPECT_TRUE(png.pixels == ref.back().bytes) << "PNG pixels differ from the library's output";
}

TEST_P(SampleDecode, PngHoldsTheLibrarysPixels) {
  const Sample& s = GetParam();
  int32_t format = s.alpha ? VELLUM_OUT_RGBA : VELLUM_OUT_RGB24;
  ExpectPngMatchesLibrary(s, {}, 0, format, s.width, s.height);
}

TEST_P(SampleDecode, ScaledPngHoldsTheLibrarysPixels) {
  const Sample& s = GetParam();
  int32_t format = s.alpha ? VELLUM_OUT_RGBA : VELLUM_OUT_RGB24;
  // 77x51 shrinks all three samples in both directions and 333x250 enlarges them all, the largest
  // being 320x240.
  ExpectPngMatchesLibrary(s, {"--size", "77x51"}, 0, format, 77, 51);
  ExpectPngMatchesLibrary(s, {"--size", "333x250"}, 0, format, 333, 250);
}

TEST_P(SampleDecode, PremultipliedPngHoldsTheLibrarysPixels) {
  const Sample& s = GetParam();
  // The format is fixed here, so samples without alpha must come out with four channels as well.
  ExpectPngMatchesLibrary(s, {"--premultiplied"}, 0, VELLUM_OUT_RGBA_PREMULTIPLIED, s.width,
                          s.height);
}

TEST_P(SampleDecode, RawOutputIsTheLibrarysBytes) {
  const Sample& s = GetParam();
  struct Raw {
    const char* name;
    int32_t format;
  };
  const Raw kRaw[] = {
      {"yuv", VELLUM_OUT_YUV_PLANAR}, {"rgb24", VELLUM_OUT_RGB24},
      {"bgr24", VELLUM_OUT_BGR24},    {"rgba", VELLUM_OUT_RGBA},
      {"bgra", VELLUM_OUT_BGRA},      {"rgba-premultiplied", VELLUM_OUT_RGBA_PREMULTIPLIED}};
  // The last frame is 0 for the stills and 11 for the animation, so the raw formats are also
  // checked on a frame that is not the first.
  int32_t frame = s.frames - 1;
  std::vector<uint8_t> file = ReadBytes(SamplePath(s.name));
  for (const Raw& r : kRaw) {
    SCOPED_TRACE(r.name);
    std::string path = ScratchDir() + "/out.raw";
    ToolRun run = RunTool({"decode", SamplePath(s.name), "--frame", std::to_string(frame), "--raw",
                           r.name, "-o", path});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    auto ref = LibraryDecode(file, frame, r.format, s.width, s.height, false);
    ASSERT_EQ(ref.back().result, VELLUM_OK);
    std::vector<uint8_t> raw = ReadBytes(path);
    // A wrong length is reported as two numbers here, while the comparison below can only say that
    // the bytes differ.
    EXPECT_EQ(raw.size(), RequestBytes(r.format, s.width, s.height, false));
    EXPECT_TRUE(raw == ref.back().bytes);
  }
}

INSTANTIATE_TEST_SUITE_P(Samples, SampleDecode, ::testing::ValuesIn(kSamples),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AnimationDecode, AllWritesEveryFrameInOrderWithItsDelay) {
  const Sample& s = kSamples[2];
  std::string dir = ScratchDir();
  ToolRun run = RunTool({"decode", SamplePath(s.name), "--all", "-o", dir + "/frame.png"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // One library run up to frame 11 gives all twelve references, and ref[k] is compared with the
  // file numbered k.
  auto ref = LibraryDecode(ReadBytes(SamplePath(s.name)), s.frames - 1, VELLUM_OUT_RGB24, s.width,
                           s.height, false);
  ASSERT_EQ(ref.size(), static_cast<size_t>(s.frames));
  for (int32_t k = 0; k < s.frames; ++k) {
    SCOPED_TRACE(k);
    char name[32];
    // The tool puts the frame number before the extension of the -o name, in three digits:
    // frame.png becomes frame-000.png to frame-011.png.
    std::snprintf(name, sizeof name, "/frame-%03d.png", k);
    PngPixels png;
    std::string why;
    ASSERT_TRUE(ReadPng(dir + name, &png, &why)) << why;
    ASSERT_EQ(ref[static_cast<size_t>(k)].result, VELLUM_OK);
    EXPECT_TRUE(png.pixels == ref[static_cast<size_t>(k)].bytes);
    // make-samples.sh gives every frame 10 but the last, which gets 50.
    int32_t delay = k == s.frames - 1 ? 50 : 10;
    EXPECT_EQ(ref[static_cast<size_t>(k)].delay, delay);
    // The closing colon ends the number, so a printed delay of 100 cannot pass for 10.
    std::string line = "frame " + std::to_string(k) + ", delay " + std::to_string(delay) + ":";
    EXPECT_NE(run.out.find(line), std::string::npos) << run.out;
  }
  // Numbering starts at 0, so this name would belong to a thirteenth frame.
  EXPECT_FALSE(FileExists(dir + "/frame-012.png"));
  EXPECT_FALSE(ref[0].bytes == ref[1].bytes) << "frames must differ for this test to mean much";
}

TEST(AnimationDecode, FrameSelectsOneFrame) {
  const Sample& s = kSamples[2];
  std::string path = ScratchDir() + "/seven.png";
  ToolRun run = RunTool({"decode", SamplePath(s.name), "--frame", "7", "-o", path});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find("frame 7, delay 10"), std::string::npos) << run.out;
  auto ref =
      LibraryDecode(ReadBytes(SamplePath(s.name)), 7, VELLUM_OUT_RGB24, s.width, s.height, false);
  PngPixels png;
  std::string why;
  ASSERT_TRUE(ReadPng(path, &png, &why)) << why;
  EXPECT_TRUE(png.pixels == ref[7].bytes);
  // Frame 6 must differ, or the match above could not tell frame 7 from its neighbour.
  EXPECT_FALSE(png.pixels == ref[6].bytes);
}

}  // namespace
}  // namespace vellum::tools::testing
