// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Tests of the VELLUM writer: exact bytes for hand-worked files, and every
// refusal of a description the decoder would reject.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <functional>

#include "container_fixtures.h"
#include "pack/container_writer.h"

namespace vellum::tools {
namespace {

using testing::AnimatedImage;
using testing::kAnimatedFile;
using testing::kStillFile;
using testing::StillImage;

// Gives image descriptions to WriteContainer and checks the bytes it produces or the reason it
// refuses. The accepted cases are compared with the fixture files or their flag bytes. The
// refusals start from the valid still fixture and spoil it, so the message can be tied to that
// change, and they also check that the output vector is left as it was.
TEST(WriteContainer, WritesTheHandWorkedFiles) {
  struct Case {
    const char* name;
    PackImage image;
    const std::vector<uint8_t>* bytes;
  };
  const Case cases[] = {{"still", StillImage(), &kStillFile},
                        {"animated", AnimatedImage(), &kAnimatedFile}};
  for (const Case& c : cases) {
    std::vector<uint8_t> out;
    std::string why;
    ASSERT_TRUE(WriteContainer(c.image, &out, &why)) << c.name << ": " << why;
    EXPECT_EQ(out, *c.bytes) << c.name;
  }
}

TEST(WriteContainer, StillFlagsCountTheFrames) {
  PackImage image = StillImage();
  // The fixture has one frame, so 14 copies are added to reach 15, the most a still may hold; 16
  // is refused in the table below.
  while (image.frames.size() < 15) {
    image.frames.push_back(image.frames[0]);
  }
  std::vector<uint8_t> out;
  std::string why;
  ASSERT_TRUE(WriteContainer(image, &out, &why)) << why;
  EXPECT_EQ(out[8], 15);  // flagsLow: frames that may be requested
  // The OR is zero only if both upper flag bytes are zero.
  EXPECT_EQ(out[9] | out[10], 0);
}

TEST(WriteContainer, RefusesWhatTheDecoderWouldReject) {
  static const uint8_t kByte[] = {1};
  struct Case {
    const char* name;
    std::function<void(PackImage&)> change;
    // A fragment the message must contain, so that a refusal for some other cause does not pass.
    const char* reason;
  };
  const Case cases[] = {
      {"width 0", [](PackImage& i) { i.width = 0; }, "width and height"},
      {"height 65536", [](PackImage& i) { i.height = 65536; }, "width and height"},
      {"no frames", [](PackImage& i) { i.frames.clear(); }, "1 to 15 frames"},
      {"16 still frames", [](PackImage& i) { i.frames.resize(16, i.frames[0]); }, "1 to 15"},
      {"colour planes in 4:2:0", [](PackImage& i) { i.rgb_planes = true; }, "4:4:4"},
      {"colours in a still",
       [](PackImage& i) {
         i.colors = {{1, 2, 3}};
       },
       "animated"},
      {"257 colours",
       [](PackImage& i) {
         // Without this the image would still be a still, and the colours would be refused for
         // that instead of for their number.
         i.animated = true;
         i.colors.resize(257);
       },
       "256"},
      {"delay in a still", [](PackImage& i) { i.frames[0].delay = 5; }, "delay"},
      {"empty stream", [](PackImage& i) { i.frames[0].colour = {}; }, "colour stream"},
      {"alpha on one frame of two",
       [](PackImage& i) {
         // Frame 0 is copied before it gets its alpha stream, which leaves frame 1 as the one
         // without.
         i.alpha = true;
         i.frames.push_back(i.frames[0]);
         i.frames[0].alpha = kByte;
       },
       "frame 1: the alpha stream is missing"},
      {"alpha stream without alpha plane", [](PackImage& i) { i.frames[0].alpha = kByte; },
       "needs an image with alpha"},
      {"info tag 0xFFE0", [](PackImage& i) { i.infos[0].tag = 0xFFE0; }, "0xFFE0"},
      {"empty info body", [](PackImage& i) { i.infos[0].body = {}; }, "1 to 65535 bytes"},
      {"info after a missing frame", [](PackImage& i) { i.infos[0].after_frame = 1; },
       "frame 1, which does not exist"},
  };
  for (const Case& c : cases) {
    PackImage image = StillImage();
    c.change(image);
    // A marker value: had the writer cleared or appended to the vector before refusing, the
    // comparison below would show it.
    std::vector<uint8_t> out = {42};
    std::string why;
    EXPECT_FALSE(WriteContainer(image, &out, &why)) << c.name;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
    EXPECT_EQ(out, std::vector<uint8_t>{42}) << c.name << ": output touched";
  }
}

TEST(WriteContainer, RefusesFilesAbove2GiB) {
  // Three 1 GiB streams in address space that is reserved, never touched:
  // the size check must come before any byte is copied.
  constexpr size_t kGiB = size_t{1} << 30;
  void* region = mmap(nullptr, kGiB, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  ASSERT_NE(region, MAP_FAILED);
  std::span<const uint8_t> big(static_cast<const uint8_t*>(region), kGiB);
  PackImage image = StillImage();
  // All three frames view the same mapping, so 1 GiB of address space stands for 3 * 2^30 =
  // 3221225472 bytes, above the limit of 2147483647.
  image.frames.assign(3, PackFrame{big, {}, 0});
  std::vector<uint8_t> out;
  std::string why;
  EXPECT_FALSE(WriteContainer(image, &out, &why));
  EXPECT_NE(why.find("2^31 - 1 bytes"), std::string::npos) << why;
  EXPECT_TRUE(out.empty());
  munmap(region, kGiB);
}

}  // namespace
}  // namespace vellum::tools
