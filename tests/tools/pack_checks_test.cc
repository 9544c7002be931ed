// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Tests of the stream checks of `vellum pack`, over streams made of real
// x265 parameter sets and hand-built slice headers.
#include <gtest/gtest.h>

#include <functional>

#include "pack/pack_checks.h"
#include "sps_fixtures.h"

namespace vellum::tools {
namespace {

using namespace vellum::tools::testing;

// Assembles HEVC streams from single NAL units and puts them into PackImage values, which
// CheckStreams then accepts or refuses. Stream joins the units, the constants name the useful
// combinations, and Image turns a list of them into frames. The accepting test fixes what a valid
// image looks like, and the refusing test changes one aspect at a time and checks which record is
// blamed and why. ExpectedPictureSize is tested on its own, as the size rule behind several of
// those messages.
std::vector<uint8_t> Stream(std::initializer_list<std::vector<uint8_t>> units) {
  std::vector<uint8_t> out;
  for (const auto& u : units) {
    // The four-byte start code goes before each unit, the first one included, so the units in the
    // constants below are stored without one.
    out.insert(out.end(), {0, 0, 0, 1});
    out.insert(out.end(), u.begin(), u.end());
  }
  return out;
}

const std::vector<uint8_t> kVps = {0x40, 0x01, 0x0c};
const std::vector<uint8_t> kPps = {0x44, 0x01, 0xc1};
const std::vector<uint8_t> kIdr = {0x26, 0x01, 0xaf};    // IDR_W_RADL, first slice
const std::vector<uint8_t> kTrail = {0x02, 0x01, 0xd0};  // TRAIL_R, first slice

// These streams are built during static initialisation, which runs in order of definition within a
// file, so the units they use have to stay above them.
const std::vector<uint8_t> kIntra420 = Stream({kVps, kSps420Size202x152, kPps, kIdr});
const std::vector<uint8_t> kIntra444 = Stream({kVps, kSps444Size201x151, kPps, kIdr});
const std::vector<uint8_t> kIntraTenBit = Stream({kVps, kSps420TenBit128x96, kPps, kIdr});
const std::vector<uint8_t> kIntraMixedDepth = Stream({kVps, kSps420Luma8Chroma10, kPps, kIdr});
const std::vector<uint8_t> kIntraReorder = Stream({kVps, kSps420Reorder2, kPps, kIdr});
const std::vector<uint8_t> kIntra422 = Stream({kVps, kSps422Size128x96, kPps, kIdr});
// Without parameter sets this record is accepted only after a first frame that has them, and only
// in an image without alpha.
const std::vector<uint8_t> kPredicted = Stream({kTrail});
const std::vector<uint8_t> kIdrOnly = Stream({kIdr});
// Both slices have the top bit set after their two-byte NAL header (0xaf and 0xd0), which marks a
// first slice, so the record counts as two pictures.
const std::vector<uint8_t> kTwoPictures = Stream({kVps, kSps420Size202x152, kPps, kIdr, kTrail});
// The last unit's second header byte is 0x09, whose upper five bits give the layer: 0x09 >> 3 is
// 1.
const std::vector<uint8_t> kLayerOne =
    Stream({kVps, kSps420Size202x152, kPps, kIdr, {0x02, 0x09, 0xd0}});

// More than one colour record makes the image animated. Frames start with an empty alpha record,
// and callers set the alpha and chroma444 fields afterwards.
PackImage Image(uint32_t w, uint32_t h, std::initializer_list<const std::vector<uint8_t>*> colour) {
  PackImage image;
  image.width = w;
  image.height = h;
  image.animated = colour.size() > 1;
  for (const auto* c : colour) {
    image.frames.push_back(PackFrame{*c, {}, 0});
  }
  return image;
}

TEST(ExpectedPictureSize, RoundsUpToEvenFor420Only) {
  struct Case {
    uint32_t w, h;
    bool chroma444;
    uint32_t want_w, want_h;
  };
  // The 65535 case rounds up to 65536, which no longer fits 16 bits, so the result needs a wider
  // type.
  const Case cases[] = {{101, 75, false, 102, 76},
                        {100, 76, false, 100, 76},
                        {1, 1, false, 2, 2},
                        {65535, 65535, false, 65536, 65536},
                        {7, 5, true, 7, 5}};
  for (const Case& c : cases) {
    PictureSize s = ExpectedPictureSize(c.w, c.h, c.chroma444);
    EXPECT_EQ(s.width, c.want_w);
    EXPECT_EQ(s.height, c.want_h);
  }
}

TEST(CheckStreams, AcceptsStreamsThatFitTheHeader) {
  struct Case {
    const char* name;
    PackImage image;
  };
  PackImage chroma444 = Image(201, 151, {&kIntra444});
  chroma444.chroma444 = true;
  // An image with alpha needs parameter sets in every record, so both colour records are intra
  // here rather than one being kPredicted.
  PackImage with_alpha = Image(201, 151, {&kIntra420, &kIntra420});
  with_alpha.alpha = true;
  for (PackFrame& f : with_alpha.frames) {
    f.alpha = kIntra420;
  }
  const Case cases[] = {
      {"4:2:0 at its size", Image(202, 152, {&kIntra420})},
      {"4:2:0 rounded up from odd sizes", Image(201, 151, {&kIntra420})},
      {"P pictures after the first frame", Image(202, 152, {&kIntra420, &kPredicted, &kPredicted})},
      {"4:4:4 of odd size", chroma444},
      {"alpha plane, all intra", with_alpha},
  };
  for (const Case& c : cases) {
    StreamProblem problem;
    EXPECT_TRUE(CheckStreams(c.image, &problem)) << c.name << ": " << problem.what;
  }
}

TEST(CheckStreams, NamesTheRecordThatDoesNotFit) {
  struct Case {
    const char* name;
    // Each image is built by a call inside the loop, so a case can adjust its fields before
    // handing it over.
    std::function<PackImage()> make;
    size_t frame;
    bool alpha;
    const char* what;
  };
  // Frame 0 is valid in both planes, so the only record that can be refused is in frame 1, and the
  // case's alpha field says which plane it is.
  auto with_alpha = [](const std::vector<uint8_t>& colour1, const std::vector<uint8_t>& alpha1) {
    PackImage image = Image(202, 152, {&kIntra420, &colour1});
    image.alpha = true;
    image.frames[0].alpha = kIntra420;
    image.frames[1].alpha = alpha1;
    return image;
  };
  // A width of 203 needs 204, so the 202-wide stream is refused although 201 would have accepted
  // it. The last case passes a bare NAL unit, which has no start code at all.
  const Case cases[] = {
      {"narrower --size", [] { return Image(200, 152, {&kIntra420}); }, 0, false,
       "pictures are 202x152, --size 200x152 needs 200x152"},
      {"odd size rounds to another even size", [] { return Image(203, 152, {&kIntra420}); }, 0,
       false, "needs 204x152 (4:2:0 pictures have even sizes)"},
      {"4:4:4 size is not rounded",
       [] {
         PackImage i = Image(202, 152, {&kIntra444});
         i.chroma444 = true;
         return i;
       },
       0, false, "pictures are 201x151"},
      {"4:2:0 stream in a 4:4:4 image",
       [] {
         PackImage i = Image(202, 152, {&kIntra420});
         i.chroma444 = true;
         return i;
       },
       0, false, "pictures are 4:2:0, the image is 4:4:4"},
      {"4:4:4 stream in a 4:2:0 image", [] { return Image(201, 151, {&kIntra444}); }, 0, false,
       "pictures are 4:4:4, the image is 4:2:0"},
      {"4:2:2", [] { return Image(128, 96, {&kIntra422}); }, 0, false, "4:2:2"},
      {"10-bit", [] { return Image(128, 96, {&kIntraTenBit}); }, 0, false, "10-bit"},
      {"8-bit luma, 10-bit chroma", [] { return Image(128, 96, {&kIntraMixedDepth}); }, 0, false,
       "8-bit luma and 10-bit chroma"},
      {"reordering", [] { return Image(128, 96, {&kIntraReorder}); }, 0, false,
       "sps_max_num_reorder_pics 2"},
      {"first frame without parameter sets", [] { return Image(202, 152, {&kIdrOnly}); }, 0, false,
       "lacks its parameter sets"},
      {"first frame predicted", [] { return Image(202, 152, {&kPredicted}); }, 0, false,
       "lacks its parameter sets"},
      {"two pictures in a record", [] { return Image(202, 152, {&kTwoPictures}); }, 0, false,
       "holds 2 pictures"},
      {"second layer", [] { return Image(202, 152, {&kLayerOne}); }, 0, false, "layers above 0"},
      {"predicted colour record with alpha", [&] { return with_alpha(kPredicted, kIntra420); }, 1,
       false, "every record needs them"},
      {"alpha record without parameter sets", [&] { return with_alpha(kIntra420, kIdrOnly); }, 1,
       true, "every record needs them"},
      {"alpha record of another layout", [&] { return with_alpha(kIntra420, kIntra444); }, 1, true,
       "pictures are 4:4:4"},
      {"not a stream", [] { return Image(202, 152, {&kVps}); }, 0, false, "start code"},
  };
  for (const Case& c : cases) {
    StreamProblem problem;
    EXPECT_FALSE(CheckStreams(c.make(), &problem)) << c.name;
    EXPECT_EQ(problem.frame, c.frame) << c.name;
    EXPECT_EQ(problem.alpha, c.alpha) << c.name;
    // The expected text is only a part of the message, so its other wording may change without
    // breaking the case.
    EXPECT_NE(problem.what.find(c.what), std::string::npos) << c.name << ": " << problem.what;
  }
}

}  // namespace
}  // namespace vellum::tools
