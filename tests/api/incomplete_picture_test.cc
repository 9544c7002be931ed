// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// A decode reports OK only for a picture whose every coding tree block was
// decoded from the data: slice data cut short, with container lengths that
// agree, fails with VELLUM_ERR_DECODE instead of leaving undecoded blocks
// with whatever the decoder's pooled picture held.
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

// Offset of the last NAL unit's first byte after its start code.
size_t LastUnitStart(const ByteVector& stream) {
  size_t start = 0;
  for (size_t i = 0; i + 3 <= stream.size(); ++i) {
    if (stream[i] == 0 && stream[i + 1] == 0 && stream[i + 2] == 1) start = i + 3;
  }
  return start;
}

// The stream with its last NAL unit (the slice) cut to `percent` of its bytes.
ByteVector CutLastUnit(const ByteVector& stream, int percent) {
  const size_t start = LastUnitStart(stream);
  const size_t keep = start + (stream.size() - start) * static_cast<size_t>(percent) / 100;
  return ByteVector(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(keep));
}

// Decodes frame k to planar YUV; the stdout and stderr lines go to *printed.
int32_t DecodeYuv(test::ImageDecoder& dec, int32_t k, int32_t w, int32_t h, ByteVector* yuv,
                  std::string* printed) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int32_t rc =
      dec.Decode(k, w, h, VELLUM_OUT_YUV_PLANAR, static_cast<size_t>(w) * h * 3 / 2, yuv);
  *printed = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
  return rc;
}

constexpr char kDecodeFailureLines[] = "decode error\nError while decoding frame \n";

#if !VELLUM_LEAN_LIBAVCODEC
#define SKIP_WITHOUT_LEAN_LIBAVCODEC() \
  GTEST_SKIP() << "the system libavcodec does not tell whether every block was decoded"
#else
#define SKIP_WITHOUT_LEAN_LIBAVCODEC() (void)0
#endif

TEST(IncompletePicture, StillWithCutSliceFails) {
  SKIP_WITHOUT_LEAN_LIBAVCODEC();
  const ByteVector stream = FixtureStream("still_420_102x76.hevc");
  const Picture ref = reference::DecodeStream(stream).at(0);
  for (int percent : {10, 20, 30, 40, 50, 60, 70, 80, 90, 95, 99, 100}) {
    SCOPED_TRACE(std::to_string(percent) + "% of the slice");
    test::ImageDecoder dec(ContainerWriter()
                               .Header(HeaderFacts::Still(102, 76))
                               .Frame(CutLastUnit(stream, percent))
                               .Bytes());
    ASSERT_NE(dec.handle(), nullptr);
    ByteVector yuv;
    std::string printed;
    const int32_t rc = DecodeYuv(dec, 0, 102, 76, &yuv, &printed);
    if (percent == 100) {
      EXPECT_EQ(rc, VELLUM_OK);
      EXPECT_EQ(yuv, PlanarBytes(ref));
      EXPECT_EQ(printed, "");
    } else {
      EXPECT_EQ(rc, VELLUM_ERR_DECODE);
      EXPECT_EQ(printed, kDecodeFailureLines);
    }
  }
}

TEST(IncompletePicture, HugeHeaderOverAFewBytesOfSliceFails) {
  SKIP_WITHOUT_LEAN_LIBAVCODEC();
  // A 3840x2160 picture whose slice keeps only its first bytes: a file of
  // little more than 150 bytes.
  const ByteVector stream = FixtureStream("flat_420_3840x2160.hevc");
  const ByteVector cut(stream.begin(),
                       stream.begin() + static_cast<std::ptrdiff_t>(LastUnitStart(stream) + 16));
  const ByteVector file =
      ContainerWriter().Header(HeaderFacts::Still(3840, 2160)).Frame(cut).Bytes();
  EXPECT_LT(file.size(), 200u);
  test::ImageDecoder dec(file);
  ASSERT_NE(dec.handle(), nullptr);
  ByteVector yuv;
  std::string printed;
  EXPECT_EQ(DecodeYuv(dec, 0, 3840, 2160, &yuv, &printed), VELLUM_ERR_DECODE);
  EXPECT_EQ(printed, kDecodeFailureLines);
}

TEST(IncompletePicture, AnimationFrameWithCutSliceFailsAndTheOthersDecode) {
  SKIP_WITHOUT_LEAN_LIBAVCODEC();
  const ByteVector stream = FixtureStream("anim_ponly_5f_64x48.hevc");
  const std::vector<ByteVector> units = reference::SplitAccessUnits(stream);
  const std::vector<Picture> ref = reference::DecodeStream(stream);
  ASSERT_EQ(units.size(), 5u);
  ASSERT_EQ(ref.size(), 5u);
  for (int percent : {50, 90}) {
    SCOPED_TRACE(std::to_string(percent) + "% of frame 2's slice");
    ContainerWriter w;
    w.Header(HeaderFacts::Animated(64, 48, 5));
    for (int k = 0; k < 5; ++k) w.Frame(k == 2 ? CutLastUnit(units[k], percent) : units[k]);
    test::ImageDecoder dec(w.Bytes());
    ASSERT_NE(dec.handle(), nullptr);
    ByteVector yuv;
    std::string printed;
    for (int k : {0, 1}) {
      ASSERT_EQ(DecodeYuv(dec, k, 64, 48, &yuv, &printed), VELLUM_OK);
      EXPECT_EQ(yuv, PlanarBytes(ref[k]));
    }
    EXPECT_EQ(DecodeYuv(dec, 2, 64, 48, &yuv, &printed), VELLUM_ERR_DECODE);
    EXPECT_EQ(printed, kDecodeFailureLines);
    EXPECT_EQ(DecodeYuv(dec, 2, 64, 48, &yuv, &printed), VELLUM_ERR_DECODE) << "again";
    // Frame 3 needs frame 2 as its reference: the walk replays frame 2 and fails there.
    EXPECT_EQ(DecodeYuv(dec, 3, 64, 48, &yuv, &printed), VELLUM_ERR_DECODE);
    ASSERT_EQ(DecodeYuv(dec, 1, 64, 48, &yuv, &printed), VELLUM_OK) << "earlier frames still";
    EXPECT_EQ(yuv, PlanarBytes(ref[1]));
  }
}

}  // namespace
}  // namespace vellum
