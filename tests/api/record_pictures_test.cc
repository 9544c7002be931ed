// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Every decode gives the picture of the record asked for. Streams that
// declare reordering hold pictures back and release them during a later
// record's decode; such a picture must never be taken for that record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reference/reference_decoder.h"
#include "support/container_writer.h"
#include "support/fixture_pictures.h"
#include "support/image_decoder.h"
#include "vellum/vellumDecoder.h"

namespace vellum {
namespace {

using reference::Picture;
using test::ByteVector;
using test::ContainerWriter;
using test::FixtureStream;
using test::HeaderFacts;
using test::PlanarBytes;

// The reference pictures of a stream in the order of the access units that
// coded them (libavcodec outputs them in display order).
std::vector<Picture> InCodingOrder(const ByteVector& stream, size_t count) {
  std::vector<Picture> decoded = reference::DecodeStream(stream);
  std::vector<Picture> ordered(count);
  for (Picture& p : decoded) {
    if (p.accessUnit >= 0 && static_cast<size_t>(p.accessUnit) < count) {
      ordered[static_cast<size_t>(p.accessUnit)] = std::move(p);
    }
  }
  return ordered;
}

// Two intra pictures each (red then blue; dark then light grey) whose SPS
// declares two reordered pictures.
struct TwoPictureStreams {
  std::vector<ByteVector> colour =
      reference::SplitAccessUnits(FixtureStream("reorder_intra_red_blue_64x64.hevc"));
  std::vector<ByteVector> alpha =
      reference::SplitAccessUnits(FixtureStream("reorder_intra_grey_64x64.hevc"));
  std::vector<Picture> colourRef =
      InCodingOrder(FixtureStream("reorder_intra_red_blue_64x64.hevc"), 2);
  std::vector<Picture> alphaRef = InCodingOrder(FixtureStream("reorder_intra_grey_64x64.hevc"), 2);
};

TEST(RecordPictures, ReorderDeclaringIntraPicturesGiveTheirOwnRecord) {
  const TwoPictureStreams s;
  ASSERT_EQ(s.colour.size(), 2u);
  ASSERT_EQ(s.alpha.size(), 2u);
  ASSERT_NE(PlanarBytes(s.colourRef[0]), PlanarBytes(s.colourRef[1]));
  ASSERT_NE(s.alphaRef[0].planes[0], s.alphaRef[1].planes[0]);

  struct Case {
    const char* name;
    bool animated;
    bool alpha;
  };
  const Case cases[] = {
      {"still of two frames", false, false},
      {"animation", true, false},
      {"still with alpha", false, true},
      {"animation with alpha", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t flags = c.alpha ? test::kFlagAlpha : 0;
    HeaderFacts facts =
        c.animated ? HeaderFacts::Animated(64, 64, 2, flags) : HeaderFacts::Still(64, 64, flags);
    if (!c.animated) facts.flags = (facts.flags & ~0xFu) | 2;  // two frames may be asked for
    ContainerWriter w;
    w.Header(facts);
    for (int k = 0; k < 2; ++k) {
      w.Frame(s.colour[k], static_cast<uint16_t>(k));
      if (c.alpha) w.Alpha(s.alpha[k]);
    }
    test::ImageDecoder dec(w.Bytes());
    ASSERT_NE(dec.handle(), nullptr);

    // Out of order, repeated and in order.
    for (int k : {1, 0, 0, 1, 1, 0, 1}) {
      SCOPED_TRACE("frame " + std::to_string(k));
      ByteVector yuv;
      testing::internal::CaptureStdout();
      ASSERT_EQ(dec.Decode(k, 64, 64, VELLUM_OUT_YUV_PLANAR, 64 * 64 * 3 / 2, &yuv), VELLUM_OK);
      EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
      EXPECT_EQ(yuv, PlanarBytes(s.colourRef[k]));
      if (!c.alpha) continue;
      ByteVector rgba;
      ASSERT_EQ(dec.Decode(k, 64, 64, VELLUM_OUT_RGBA, 64 * 64 * 4, &rgba), VELLUM_OK);
      for (size_t i = 0; i < 64 * 64; ++i) {
        ASSERT_EQ(rgba[i * 4 + 3], s.alphaRef[k].planes[0][i]) << "alpha of pixel " << i;
      }
    }
  }
}

TEST(RecordPictures, BPicturesGiveThePictureCodedInTheRecordAskedFor) {
  // B pictures: the records hold the pictures in coding order, which is not
  // their display order. Frame k is the picture coded in record k.
  const ByteVector stream = FixtureStream("reorder_8f_64x48.hevc");
  const std::vector<ByteVector> units = reference::SplitAccessUnits(stream);
  ASSERT_EQ(units.size(), 8u);
  const std::vector<Picture> ref = InCodingOrder(stream, 8);
  ContainerWriter w;
  w.Header(HeaderFacts::Animated(64, 48, 8));
  for (size_t k = 0; k < units.size(); ++k) w.Frame(units[k], static_cast<uint16_t>(k));
  test::ImageDecoder dec(w.Bytes());
  ASSERT_NE(dec.handle(), nullptr);
  for (int k : {0, 1, 2, 3, 4, 5, 6, 7, 7, 3, 1, 6, 2}) {
    SCOPED_TRACE("frame " + std::to_string(k));
    ASSERT_FALSE(ref[k].planes[0].empty());
    ByteVector yuv;
    int32_t delay = -1;
    ASSERT_EQ(dec.Decode(k, 64, 48, VELLUM_OUT_YUV_PLANAR, 64 * 48 * 3 / 2, &yuv, &delay),
              VELLUM_OK);
    EXPECT_EQ(delay, k);
    EXPECT_EQ(yuv, PlanarBytes(ref[k]));
  }
}

}  // namespace
}  // namespace vellum
