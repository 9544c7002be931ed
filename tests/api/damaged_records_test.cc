// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Files with a damaged record, decoded frame by frame in mixed orders: a
// frame predicted from a record that failed or yielded no picture is never
// OK; every answer equals a fresh handle's; replays give a fresh handle's
// pictures; a rejected picture's status is kept as designed.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "reference/reference_decoder.h"
#include "support/container_writer.h"
#include "support/fixture_pictures.h"
#include "support/image_decoder.h"
#include "vellum/vellumDecoder.h"

namespace vellum {
namespace {

using test::ByteVector;
using test::ContainerWriter;
using test::FixtureStream;
using test::HeaderFacts;
using test::ImageDecoder;
using test::PlanarBytes;

struct Answer {
  int32_t result;
  ByteVector yuv;  // planar output, only for OK
};

Answer DecodeFrame(ImageDecoder* dec, int32_t k, int32_t width, int32_t height) {
  ByteVector yuv;
  const size_t bytes = static_cast<size_t>(width) * height * 3 / 2;
  Answer a{dec->Decode(k, width, height, VELLUM_OUT_YUV_PLANAR, bytes, &yuv), {}};
  if (a.result == VELLUM_OK) a.yuv = yuv;
  return a;
}

// What a fresh handle answers for frame k of `file`.
Answer Fresh(const ByteVector& file, int32_t k, int32_t width, int32_t height) {
  ImageDecoder dec(file);
  EXPECT_NE(dec.handle(), nullptr);
  return DecodeFrame(&dec, k, width, height);
}

// Decodes `order` on one handle, checking every answer against a fresh
// handle's and against `expected` (a result per frame; OK frames must give
// `pictures[k]` when that is not empty).
void ExpectAnswers(const ByteVector& file, int32_t width, int32_t height,
                   const std::vector<int32_t>& order, const std::vector<int32_t>& expected,
                   const std::vector<ByteVector>& pictures) {
  ImageDecoder dec(file);
  ASSERT_NE(dec.handle(), nullptr);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  for (size_t i = 0; i < order.size(); ++i) {
    const int32_t k = order[i];
    SCOPED_TRACE("call " + std::to_string(i) + ", frame " + std::to_string(k));
    const Answer a = DecodeFrame(&dec, k, width, height);
    const Answer fresh = Fresh(file, k, width, height);
    EXPECT_EQ(a.result, expected[i]);
    EXPECT_EQ(a.result, fresh.result);
    EXPECT_TRUE(a.yuv == fresh.yuv) << "other bytes than a fresh handle's";
    if (a.result == VELLUM_OK && !pictures[k].empty()) {
      EXPECT_TRUE(a.yuv == pictures[k]) << "not the intact stream's picture";
    }
  }
  (void)testing::internal::GetCapturedStderr();
  (void)testing::internal::GetCapturedStdout();
}

// Planar bytes of every picture of a stream.
std::vector<ByteVector> ReferencePictures(const ByteVector& stream) {
  std::vector<ByteVector> out;
  for (const auto& p : reference::DecodeStream(stream)) out.push_back(PlanarBytes(p));
  return out;
}

// idr_every3 (IDR frames 0, 3, 6; frame 0 alone carries the parameter
// sets) with frame 4's record replaced by another PPS 0 (sign data hiding
// switched) and half of frame 4's slice. libavcodec takes the PPS although
// the slice fails, so a replay that restarts at frame 3, whose record has
// no PPS, would decode it with the wrong one.
TEST(DamagedRecords, FailedRecordWithOtherParameterSetsEndsTheRestarts) {
  const ByteVector stream = FixtureStream("idr_every3_9f_64x48.hevc");
  const std::vector<ByteVector> units = reference::SplitAccessUnits(stream);
  ASSERT_EQ(units.size(), 9u);
  const ByteVector pps = {0x44, 0x01, 0xC1, 0x73, 0xD1, 0x89};
  ASSERT_NE(std::search(units[0].begin(), units[0].end(), pps.begin(), pps.end()), units[0].end());
  const ByteVector otherPps = {0, 0, 1, 0x44, 0x01, 0xC0, 0x73, 0xD1, 0x89};
  const size_t half = units[4].size() / 2;
  ByteVector frame4(otherPps.size() + half);
  std::copy(otherPps.begin(), otherPps.end(), frame4.begin());
  std::copy(units[4].begin(), units[4].begin() + half, frame4.begin() + otherPps.size());

  ContainerWriter w;
  w.Header(HeaderFacts::Animated(64, 48, 6));
  for (int k = 0; k < 6; ++k) w.Frame(k == 4 ? frame4 : units[k]);
  std::vector<ByteVector> pictures = ReferencePictures(stream);
  pictures.resize(6);
  pictures[4].clear();
  pictures[5].clear();
  ExpectAnswers(w.Bytes(), 64, 48, {3, 4, 3, 5, 2, 3}, {0, 5, 0, 5, 0, 0}, pictures);
}

// samples/animation.vlm (12 frames, an IDR picture at frame 0 only) with
// one bit of frame 2's record flipped: in its start code (offset 2225), or
// in its NAL header, where nuh_layer_id becomes 32 and libavcodec drops the
// slice (offset 2226). Frame 2 yields no picture; frames 3 to 11 are
// predicted from it and fail too, whatever was asked before.
TEST(DamagedRecords, FramesPredictedFromAMissingPictureFail) {
  const ByteVector intact = reference::ReadFile(std::string(VELLUM_SAMPLES_DIR) + "/animation.vlm");
  ASSERT_EQ(intact.size(), 8545u);
  ASSERT_EQ(intact[2225], 0x01);  // 00 00 00 01 02 01: the slice of frame 2
  ASSERT_EQ(intact[2226], 0x02);
  std::vector<ByteVector> pictures;
  {
    ImageDecoder dec(intact);
    for (int k = 0; k < 12; ++k) {
      const Answer a = DecodeFrame(&dec, k, 160, 120);
      ASSERT_EQ(a.result, VELLUM_OK);
      pictures.push_back(a.yuv);
    }
  }
  const std::vector<int32_t> order = {5, 1, 11, 2, 4, 4, 0, 3, 11, 1, 2, 6};
  std::vector<int32_t> expected;
  for (int32_t k : order) expected.push_back(k < 2 ? VELLUM_OK : VELLUM_ERR_DECODE);
  for (size_t offset : {2225u, 2226u}) {
    SCOPED_TRACE("bit 0 flipped at " + std::to_string(offset));
    ByteVector file = intact;
    file[offset] ^= 0x01;
    ExpectAnswers(file, 160, 120, order, expected, pictures);
  }
}

// idr_every3 with frame 5 replaced by a smaller (32 x 32) IDR picture with
// parameter sets of its own: frame 5 is rejected with ERR_INVALID. That
// status stands for every later call that first feeds frames before its
// requested one (here replays from frame 0, even where frame 3 would be an
// IDR restart point), until a call starts with its requested frame.
TEST(DamagedRecords, RejectedPictureStatusIsKeptAcrossReplays) {
  const ByteVector stream = FixtureStream("idr_every3_9f_64x48.hevc");
  const std::vector<ByteVector> units = reference::SplitAccessUnits(stream);
  ASSERT_EQ(units.size(), 9u);
  const ByteVector small = FixtureStream("still_420_32x32.hevc");
  ContainerWriter w;
  w.Header(HeaderFacts::Animated(64, 48, 7));
  for (int k = 0; k < 7; ++k) w.Frame(k == 5 ? small : units[k]);
  const ByteVector file = w.Bytes();
  std::vector<ByteVector> pictures = ReferencePictures(stream);
  pictures[5].clear();
  pictures[6].clear();

  ImageDecoder dec(file);
  ASSERT_NE(dec.handle(), nullptr);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int32_t order[] = {4, 5, 4, 3, 0, 4, 3};
  const int32_t expected[] = {0, 2, 2, 2, 0, 0, 0};
  for (size_t i = 0; i < std::size(order); ++i) {
    SCOPED_TRACE("call " + std::to_string(i) + ", frame " + std::to_string(order[i]));
    const Answer a = DecodeFrame(&dec, order[i], 64, 48);
    EXPECT_EQ(a.result, expected[i]);
    if (a.result == VELLUM_OK) {
      EXPECT_TRUE(a.yuv == pictures[order[i]]);
    }
  }
  (void)testing::internal::GetCapturedStderr();
  (void)testing::internal::GetCapturedStdout();
}

}  // namespace
}  // namespace vellum
