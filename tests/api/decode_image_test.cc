// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The exports end to end on container files wrapping real HEVC streams:
// decoded pixels against a reference decode of the same streams.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "api/decode_context.h"
#include "output/table_converters.h"
#include "output/yuv_to_rgb.h"
#include "reference/reference_decoder.h"
#include "support/container_writer.h"
#include "support/exact_buffer.h"
#include "support/fixture_pictures.h"
#include "support/image_decoder.h"
#include "vellum/vellumDecoder.h"

namespace vellum {
namespace {

using reference::Picture;
using test::ByteVector;
using test::ContainerWriter;
using test::ExactBuffer;
using test::FixtureStream;
using test::HeaderFacts;
using test::PlanarBytes;

std::vector<Picture> Reference(const ByteVector& stream) {
  return reference::DecodeStream(stream);
}

using Decoder = test::ImageDecoder;

ByteVector StillFile(const ByteVector& stream, uint32_t width, uint32_t height,
                     uint32_t flags = 0) {
  return ContainerWriter().Header(HeaderFacts::Still(width, height, flags)).Frame(stream).Bytes();
}

TEST(DecodeImage, OddSizedStillGivesEvenPlanesAndCroppedPixels) {
  // x265 codes 4:2:0 only at even sizes: a 101x75 image carries 102x76.
  const ByteVector stream = FixtureStream("still_420_102x76.hevc");
  const Picture ref = Reference(stream).at(0);
  Decoder dec(StillFile(stream, 101, 75));
  ASSERT_NE(dec.handle(), nullptr);

  ByteVector yuv;
  ASSERT_EQ(dec.Decode(0, 101, 75, VELLUM_OUT_YUV_PLANAR, 102 * 76 + 2 * 51 * 38, &yuv), VELLUM_OK);
  EXPECT_EQ(yuv, PlanarBytes(ref));

  ByteVector rgb;
  ASSERT_EQ(dec.Decode(0, 101, 75, VELLUM_OUT_RGB24, 101 * 75 * 3 + 16, &rgb), VELLUM_OK);
  ByteVector expected(101 * 75 * 3);
  ASSERT_EQ(test::YuvToRgb24(CHROMA_420, ref.planes[0].data(), ref.planes[1].data(),
                             ref.planes[2].data(), expected.data(), 101, 75, 0, 102),
            CONV_DONE);
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), rgb.begin()));
  for (size_t i = expected.size(); i < rgb.size(); ++i) ASSERT_EQ(rgb[i], 0xEE) << "past the end";
}

TEST(DecodeImage, PictureLargerThanTheHeaderGivesItsTopLeftPart) {
  // A 102x76 picture under a 98x74 header: packed output reads the rows at
  // the picture's own length, as the planar copy does.
  const ByteVector stream = FixtureStream("still_420_102x76.hevc");
  const Picture ref = Reference(stream).at(0);
  Decoder dec(StillFile(stream, 98, 74));
  ASSERT_NE(dec.handle(), nullptr);

  // The expected pixels: the reference planes read at their own stride
  // (the edge columns are interpolated as for a 98-wide picture).
  ByteVector expected(98 * 74 * 4);
  ASSERT_EQ(test::YuvToRgba(CHROMA_420, ref.planes[0].data(), ref.planes[1].data(),
                            ref.planes[2].data(), expected.data(), 98, 74, 0, 102),
            CONV_DONE);
  ByteVector rgba;
  ASSERT_EQ(dec.Decode(0, 98, 74, VELLUM_OUT_RGBA, 98 * 74 * 4, &rgba), VELLUM_OK);
  EXPECT_EQ(rgba, expected);

  ByteVector yuv;
  ASSERT_EQ(dec.Decode(0, 98, 74, VELLUM_OUT_YUV_PLANAR, 98 * 74 * 3 / 2, &yuv), VELLUM_OK);
  for (int y = 0; y < 74; ++y) {
    ASSERT_EQ(0, std::memcmp(yuv.data() + y * 98, ref.planes[0].data() + y * 102, 98));
  }
  for (int p = 1; p < 3; ++p) {
    const uint8_t* plane = yuv.data() + 98 * 74 + (p - 1) * 49 * 37;
    for (int y = 0; y < 37; ++y) {
      ASSERT_EQ(0, std::memcmp(plane + y * 49, ref.planes[p].data() + y * 51, 49)) << p;
    }
  }
}

TEST(DecodeImage, FourFourFourStillMatchesTheColourFormula) {
  const ByteVector stream = FixtureStream("still_444_17x17.hevc");
  const Picture ref = Reference(stream).at(0);
  Decoder dec(StillFile(stream, 17, 17, test::kFlag444));
  ASSERT_NE(dec.handle(), nullptr);

  ByteVector yuv;
  ASSERT_EQ(dec.Decode(0, 17, 17, VELLUM_OUT_YUV_PLANAR, 3 * 17 * 17, &yuv), VELLUM_OK);
  EXPECT_EQ(yuv, PlanarBytes(ref));

  // BGRA against BT.601 video range in floating point: within one step.
  ByteVector bgra;
  ASSERT_EQ(dec.Decode(0, 17, 17, VELLUM_OUT_BGRA, 17 * 17 * 4, &bgra), VELLUM_OK);
  for (int i = 0; i < 17 * 17; ++i) {
    const double y = 1.164383 * (ref.planes[0][i] - 16.0);
    const double u = ref.planes[1][i] - 128.0;
    const double v = ref.planes[2][i] - 128.0;
    const double rgb[3] = {y + 1.596027 * v, y - 0.391762 * u - 0.812968 * v, y + 2.017232 * u};
    for (int c = 0; c < 3; ++c) {
      const double want = std::fmin(255.0, std::fmax(0.0, rgb[c]));
      EXPECT_NEAR(bgra[i * 4 + (2 - c)], want, 1.0) << "pixel " << i << " channel " << c;
    }
    EXPECT_EQ(bgra[i * 4 + 3], 255);
  }
}

TEST(DecodeImage, AnimationDecodesSequentiallyAndOutOfOrder) {
  const ByteVector stream = FixtureStream("anim_ponly_5f_64x48.hevc");
  const std::vector<ByteVector> units = reference::SplitAccessUnits(stream);
  const std::vector<Picture> ref = Reference(stream);
  ASSERT_EQ(units.size(), 5u);
  ASSERT_EQ(ref.size(), 5u);

  ContainerWriter w;
  w.Header(HeaderFacts::Animated(64, 48, 5));
  for (int k = 0; k < 5; ++k) {
    w.Frame(units[k], static_cast<uint16_t>(40 + k));
    if (k == 1) w.Info(0x0100, test::Payload(3));  // stepped over
  }
  Decoder dec(w.Bytes());
  ASSERT_NE(dec.handle(), nullptr);

  const int order[] = {0, 1, 2, 3, 4, 2, 2, 0, 4};
  for (int k : order) {
    SCOPED_TRACE(k);
    ByteVector yuv;
    int32_t delay = 0;
    ASSERT_EQ(dec.Decode(k, 64, 48, VELLUM_OUT_YUV_PLANAR, 64 * 48 * 3 / 2, &yuv, &delay),
              VELLUM_OK);
    EXPECT_EQ(delay, 40 + k);
    EXPECT_EQ(yuv, PlanarBytes(ref[k]));
  }
}

TEST(DecodeImage, AlphaPlaneFillsTheAlphaBytes) {
  const ByteVector colour = FixtureStream("still_420_102x76.hevc");
  const ByteVector alpha = FixtureStream("alpha_grey_420_102x76.hevc");
  const Picture colourRef = Reference(colour).at(0);
  const Picture alphaRef = Reference(alpha).at(0);
  const ByteVector file = ContainerWriter()
                              .Header(HeaderFacts::Still(102, 76, test::kFlagAlpha))
                              .Frame(colour)
                              .Alpha(alpha)
                              .Bytes();
  Decoder dec(file);
  ASSERT_NE(dec.handle(), nullptr);

  ByteVector rgb(102 * 76 * 3);
  ASSERT_EQ(test::YuvToRgb24(CHROMA_420, colourRef.planes[0].data(), colourRef.planes[1].data(),
                             colourRef.planes[2].data(), rgb.data(), 102, 76, 0, 102),
            CONV_DONE);

  ByteVector rgba;
  ASSERT_EQ(dec.Decode(0, 102, 76, VELLUM_OUT_RGBA, 102 * 76 * 4, &rgba), VELLUM_OK);
  ByteVector premultiplied;
  ASSERT_EQ(dec.Decode(0, 102, 76, VELLUM_OUT_RGBA_PREMULTIPLIED, 102 * 76 * 4, &premultiplied),
            VELLUM_OK);
  bool sawPartialAlpha = false;
  for (int i = 0; i < 102 * 76; ++i) {
    const uint8_t a = alphaRef.planes[0][i];
    sawPartialAlpha |= a > 0 && a < 255;
    ASSERT_EQ(rgba[i * 4 + 3], a) << i;
    for (int c = 0; c < 3; ++c) {
      ASSERT_EQ(rgba[i * 4 + c], rgb[i * 3 + c]) << i;
      const int want = a == 255 ? rgb[i * 3 + c] : (rgb[i * 3 + c] * a * 257) >> 16;
      ASSERT_EQ(premultiplied[i * 4 + c], want) << i;
    }
  }
  EXPECT_TRUE(sawPartialAlpha) << "the fixture should have soft edges";

  // RGB24 ignores the alpha picture; planar output holds the colour planes.
  ByteVector packed;
  ASSERT_EQ(dec.Decode(0, 102, 76, VELLUM_OUT_RGB24, 102 * 76 * 3, &packed), VELLUM_OK);
  EXPECT_EQ(packed, rgb);
  ByteVector yuv;
  ASSERT_EQ(dec.Decode(0, 102, 76, VELLUM_OUT_YUV_PLANAR, 102 * 76 * 3 / 2, &yuv), VELLUM_OK);
  EXPECT_EQ(yuv, PlanarBytes(colourRef));
}

TEST(DecodeImage, ReorderingStreamIsDrainedAndDecodesAgain) {
  // x265's default settings declare reordering, so even a still is held
  // back until the decoder is drained.
  const ByteVector stream = FixtureStream("reorder_still_128x96.hevc");
  const Picture ref = Reference(stream).at(0);
  Decoder dec(StillFile(stream, 128, 96));
  ASSERT_NE(dec.handle(), nullptr);
  for (int round = 0; round < 2; ++round) {
    ByteVector yuv;
    testing::internal::CaptureStdout();
    ASSERT_EQ(dec.Decode(0, 128, 96, VELLUM_OUT_YUV_PLANAR, 128 * 96 * 3 / 2, &yuv), VELLUM_OK);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(yuv, PlanarBytes(ref)) << "round " << round;
  }
}

TEST(DecodeImage, RejectedPicturesAndRequests) {
  const ByteVector stream = FixtureStream("still_420_102x76.hevc");
  struct Case {
    const char* name;
    uint32_t width, height, flags;
    int32_t outWidth, outHeight;
    int32_t expected;
    const char* printed;
  };
  const Case cases[] = {
      {"header says 4:4:4", 102, 76, test::kFlag444, 102, 76, VELLUM_ERR_CORRUPT, "decode error\n"},
      {"picture smaller than the header", 120, 76, 0, 120, 76, VELLUM_ERR_INVALID,
       "decode error\n"},
      {"request wider than 65535", 102, 76, 0, 65536, 1, VELLUM_ERR_INVALID, ""},
      {"request of height 0", 102, 76, 0, 10, 0, VELLUM_ERR_INVALID, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Decoder dec(StillFile(stream, c.width, c.height, c.flags));
    ASSERT_NE(dec.handle(), nullptr);
    uint8_t pixel[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    OutputBuffer out = {pixel, 0, c.outWidth, c.outHeight, VELLUM_OUT_RGBA, -1};
    testing::internal::CaptureStdout();
    EXPECT_EQ(vellumDecodeImage(dec.handle(), dec.data(), dec.size(), 0, &out), c.expected);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
    EXPECT_EQ(pixel[0], 0xEE) << "nothing written";
    EXPECT_EQ(out.delayTime, -1);
  }
}

TEST(DecodeImage, ScaledOutputCoversTheRequest) {
  const ByteVector stream = FixtureStream("still_420_102x76.hevc");
  Decoder dec(StillFile(stream, 102, 76));
  ASSERT_NE(dec.handle(), nullptr);
  const struct { int32_t w, h; } sizes[] = {{51, 38}, {51, 51}, {204, 152}, {102, 40}, {1, 1}};
  for (auto s : sizes) {
    SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
    ByteVector rgba;
    const size_t bytes = static_cast<size_t>(s.w) * s.h * 4;
    ASSERT_EQ(dec.Decode(0, s.w, s.h, VELLUM_OUT_RGBA, bytes + 8, &rgba), VELLUM_OK);
    for (size_t i = 3; i < bytes; i += 4) ASSERT_EQ(rgba[i], 255) << "every pixel written";
    for (size_t i = bytes; i < rgba.size(); ++i) ASSERT_EQ(rgba[i], 0xEE) << "past the end";
  }
}

// A replay of earlier frames starts at the latest IDR frame known before the
// frame asked for, with the pixels of a replay from the first frame, unless
// the records carry differing parameter sets.
TEST(DecodeImage, ReplayRestartsAtAnIdrFrameWithTheFullReplaysPixels) {
  const ByteVector stream = FixtureStream("idr_every3_9f_64x48.hevc");
  const std::vector<ByteVector> units = reference::SplitAccessUnits(stream);
  const std::vector<Picture> ref = Reference(stream);  // every frame from the first
  ASSERT_EQ(units.size(), 9u);
  ASSERT_EQ(ref.size(), 9u);
  // Frame 0's VPS, SPS and PPS: its bytes before the fourth start code.
  size_t paramSetsEnd = 0;
  for (size_t i = 0, codes = 0; i + 3 <= units[0].size(); ++i) {
    if (units[0][i] == 0 && units[0][i + 1] == 0 && units[0][i + 2] == 1 && ++codes == 4) {
      paramSetsEnd = i > 0 && units[0][i - 1] == 0 ? i - 1 : i;
      break;
    }
  }
  ASSERT_GT(paramSetsEnd, 0u);
  const ByteVector paramSets(units[0].begin(), units[0].begin() + paramSetsEnd);

  struct Case {
    const char* name;
    bool sameParamSets;
    std::vector<int32_t> recordsFed;  // frames fed by each call, colour records
  };
  const Case cases[] = {
      // IDR frames 3 and 6: frame 4 from 3, frame 5 from 3.
      {"restarts", true, {9, 2, 3, 3, 4, 3, 2, 7, 1, 3}},
      // Frame 6 carries the parameter sets twice: no restart anywhere.
      {"parameter sets differ", false, {9, 5, 3, 3, 4, 6, 2, 7, 1, 3}},
  };
  const int order[] = {8, 4, 7, 2, 6, 5, 1, 8, 0, 3};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContainerWriter w;
    w.Header(HeaderFacts::Animated(64, 48, 9));
    for (int k = 0; k < 9; ++k) {
      ByteVector unit = units[k];
      if (k == 6 && !c.sameParamSets) {
        unit.insert(unit.begin(), paramSets.begin(), paramSets.end());
        unit.insert(unit.begin(), paramSets.begin(), paramSets.end());
      }
      w.Frame(unit, static_cast<uint16_t>(k));
    }
    Decoder dec(w.Bytes());
    ASSERT_NE(dec.handle(), nullptr);
    const auto* ctx = static_cast<const DecodeContext*>(dec.handle());
    for (size_t i = 0; i < std::size(order); ++i) {
      const int k = order[i];
      SCOPED_TRACE("frame " + std::to_string(k));
      const int32_t before = ctx->recordsFed;
      ByteVector yuv;
      ASSERT_EQ(dec.Decode(k, 64, 48, VELLUM_OUT_YUV_PLANAR, 64 * 48 * 3 / 2, &yuv), VELLUM_OK);
      EXPECT_EQ(yuv, PlanarBytes(ref[k]));
      EXPECT_EQ(ctx->recordsFed - before, c.recordsFed[i]);
    }
  }
}

// Parameter-set units that fill the copy kept for the restart comparison to
// 510, 511 or 512 of its 512 bytes, then one more: the unit that does not fit
// is noted as such, never copied past the copy's end, and the picture decodes
// as usual (repeated identical parameter sets change nothing).
TEST(DecodeImage, ParameterSetsBeyondTheKeptCopyAreNotedNotCopied) {
  const ByteVector stream = FixtureStream("still_420_102x76.hevc");
  const Picture ref = Reference(stream).at(0);
  // The stream's units between start codes, trailing zero bytes dropped.
  ByteVector paramSets[3];  // VPS, SPS, PPS
  std::vector<ByteVector> slices;
  for (size_t i = 0, start = SIZE_MAX; i <= stream.size(); ++i) {
    const bool code =
        i + 3 <= stream.size() && stream[i] == 0 && stream[i + 1] == 0 && stream[i + 2] == 1;
    if (!code && i < stream.size()) continue;
    if (start != SIZE_MAX) {
      size_t end = i;
      while (end > start && stream[end - 1] == 0) --end;
      ByteVector unit(stream.begin() + start, stream.begin() + end);
      const int type = (unit[0] >> 1) & 63;
      if (type >= 32 && type <= 34) {
        paramSets[type - 32] = unit;
      } else {
        slices.push_back(unit);
      }
    }
    start = i + 3;
    i += 2;
  }
  for (const ByteVector& u : paramSets) ASSERT_FALSE(u.empty());
  const size_t kept[3] = {3 + paramSets[0].size(), 3 + paramSets[1].size(),
                          3 + paramSets[2].size()};

  int filled = 0;
  for (size_t total = 510; total <= 512; ++total) {
    // Copies of each unit (at least one of each) whose bytes behind start codes add up to
    // exactly `total`.
    int counts[3] = {0, 0, 0};
    for (int v = 1; v < 40 && !counts[0]; ++v) {
      for (int q = 1; q < 40 && !counts[0]; ++q) {
        const size_t used = v * kept[0] + q * kept[1];
        if (used + kept[2] <= total && (total - used) % kept[2] == 0) {
          counts[0] = v;
          counts[1] = q;
          counts[2] = static_cast<int>((total - used) / kept[2]);
        }
      }
    }
    if (!counts[0]) continue;
    SCOPED_TRACE("parameter-set bytes " + std::to_string(total));
    ++filled;
    ByteVector payload;
    auto put = [&payload](const ByteVector& u) {
      payload.insert(payload.end(), {0, 0, 1});
      payload.insert(payload.end(), u.begin(), u.end());
    };
    for (int t = 0; t < 3; ++t) {
      for (int k = 0; k < counts[t]; ++k) put(paramSets[t]);
    }
    put(paramSets[2]);  // the one that does not fit
    for (const ByteVector& u : slices) put(u);
    Decoder dec(StillFile(payload, 101, 75));
    ASSERT_NE(dec.handle(), nullptr);
    ByteVector yuv;
    ASSERT_EQ(dec.Decode(0, 101, 75, VELLUM_OUT_YUV_PLANAR, 102 * 76 + 2 * 51 * 38, &yuv),
              VELLUM_OK);
    EXPECT_EQ(yuv, PlanarBytes(ref));
  }
  EXPECT_GT(filled, 0) << "no combination of the fixture's units fills the copy";
}

// Frame marks found in one buffer, then a buffer of the same size whose first
// record claims more bytes than there are: nothing outside the buffer reaches
// the codec, and the decode fails.
TEST(DecodeImage, RecordRunningPastTheDataIsNeverFedAfterMarksOfAnotherBuffer) {
  ContainerWriter w;
  w.Header(HeaderFacts::Animated(16, 16, 70));
  // The first record's payload size field: 3 bytes after its start.
  const size_t firstSizeField = w.Bytes().size() + 3;
  for (int k = 0; k < 70; ++k) w.Frame(ByteVector(8, static_cast<uint8_t>(k + 1)), 10);
  const ByteVector a = w.Bytes();
  ByteVector b = a;
  const uint32_t huge = 0x10000000;
  std::memcpy(&b[firstSizeField], &huge, sizeof huge);
  ASSERT_NE(a, b);

  Decoder dec(a);
  ASSERT_NE(dec.handle(), nullptr);
  int32_t delay = 0;
  ASSERT_EQ(vellumGetDelayTime(dec.handle(), a.data(), static_cast<int32_t>(a.size()), 69, &delay),
            VELLUM_OK);  // walks every frame and leaves marks behind
  std::vector<uint8_t> pixels(16 * 16 * 4);
  OutputBuffer out = {pixels.data(), 0, 16, 16, VELLUM_OUT_RGBA, 0};
  EXPECT_EQ(vellumDecodeImage(dec.handle(), b.data(), static_cast<int32_t>(b.size()), 65, &out),
            VELLUM_ERR_SHORT_DATA);
}

// The container walks through a real handle.
TEST(ContainerExports, WalksWorkThroughAHandle) {
  const ByteVector stream = FixtureStream("anim_ponly_5f_64x48.hevc");
  const std::vector<ByteVector> units = reference::SplitAccessUnits(stream);
  HeaderFacts facts = HeaderFacts::Animated(64, 48, 3);
  facts.colors = {1, 2, 3, 4, 5, 6};
  ContainerWriter w;
  w.Header(facts).Frame(units[0], 7).Frame(units[1], 8);
  const int32_t frame2At = w.size();
  w.Frame(units[2], 9).Info(0x0100, {0xAB, 0xCD});
  const ByteVector file = w.Bytes();

  // The handle is created from a prefix: frame 2 has not arrived yet.
  ExactBuffer partial(file, static_cast<size_t>(frame2At) + 12);
  void* handle = vellumDecCreate(partial.data(), partial.size());
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(vellumCanDecode(handle, partial.data(), partial.size(), 1), VELLUM_OK);
  EXPECT_EQ(vellumCanDecode(handle, partial.data(), partial.size(), 2), VELLUM_ERR_SHORT_DATA);
  EXPECT_EQ(vellumCanDecode(handle, partial.data(), partial.size(), -1), VELLUM_ERR_INVALID);

  ExactBuffer whole(file);
  EXPECT_EQ(vellumCanDecode(handle, whole.data(), whole.size(), 2), VELLUM_OK);
  int32_t delay = 0;
  EXPECT_EQ(vellumGetDelayTime(handle, whole.data(), whole.size(), 2, &delay), VELLUM_OK);
  EXPECT_EQ(delay, 9);
  EXPECT_EQ(vellumGetDelayTime(handle, whole.data(), whole.size(), 3, &delay), VELLUM_ERR_INVALID);
  EXPECT_EQ(delay, -1);

  ColorMap* map = nullptr;
  ASSERT_EQ(vellumGetColorMap(handle, whole.data(), whole.size(), &map), VELLUM_OK);
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->colorCount, 2);
  EXPECT_EQ(map->bitDepth, 8);
  EXPECT_EQ(map->flag, 0);
  EXPECT_EQ(ByteVector(map->colors, map->colors + 6), facts.colors);
  EXPECT_EQ(vellumGetColorMap(nullptr, whole.data(), whole.size(), &map), VELLUM_ERR_INVALID);

  uint8_t* info = nullptr;
  int32_t infoSize = 0;
  ASSERT_EQ(vellumGetAdditionalInfo(handle, whole.data(), whole.size(), 0x0100, &info, &infoSize),
            VELLUM_OK);
  EXPECT_EQ(infoSize, 2);
  EXPECT_EQ(info, whole.data() + whole.size() - 2) << "points into the caller's bytes";
  EXPECT_EQ(vellumGetAdditionalInfo(handle, whole.data(), whole.size(), 0x0101, &info, &infoSize),
            VELLUM_ERR_INVALID);
  EXPECT_EQ(vellumGetAdditionalInfo(handle, whole.data(), whole.size(), 0x0100, nullptr, &infoSize),
            VELLUM_ERR_INVALID);

  vellumDecDestroy(handle);  // frees the colour map too (leak-checked by ASan)
}

TEST(ContainerExports, CreationFailsWithoutADecodableHeader) {
  ByteVector version2 = StillFile(FixtureStream("still_420_102x76.hevc"), 102, 76);
  version2[6 + 2 + 12] = 2;  // version byte of the header record
  const ByteVector cases[] = {
      version2,
      {'V', 'E', 'L', 'L', 'U', 'M'},
      ByteVector(64, 0),
  };
  for (const ByteVector& file : cases) {
    ExactBuffer buffer(file);
    EXPECT_EQ(vellumDecCreate(buffer.data(), buffer.size()), nullptr);
  }
  EXPECT_EQ(vellumDecCreate(nullptr, 100), nullptr);
  vellumDecDestroy(nullptr);
  EXPECT_EQ(vellumDecGetVersion(), 40);
}

TEST(ContainerExports, ParseHeaderEndToEnd) {
  const ByteVector file =
      ContainerWriter().Header(HeaderFacts::Still(101, 75, test::kFlagAlpha)).Bytes();
  ExactBuffer buffer(file);
  HeaderInfo info;
  std::memset(&info, 0x5A, sizeof info);
  ASSERT_EQ(vellumParseHeader(buffer.data(), buffer.size(), &info), VELLUM_OK);
  EXPECT_EQ(info.bodyOffset, 21);
  EXPECT_EQ(info.width, 101);
  EXPECT_EQ(info.height, 75);
  EXPECT_EQ(info.imageType, 1);
  EXPECT_EQ(info.frameCount, 1);
  EXPECT_EQ(info.constantOne, 1);
  EXPECT_EQ(info.colorCount, 0x5A5A5A5A) << "still images leave colorCount alone";
  EXPECT_EQ(info.chroma444, 0x5A5A5A5A) << "the public parse writes nine fields";
  EXPECT_EQ(vellumParseHeader(buffer.data(), buffer.size(), nullptr), VELLUM_ERR_INVALID);
  EXPECT_EQ(vellumParseHeader(buffer.data(), 20, &info), VELLUM_ERR_SHORT_DATA);
}

}  // namespace
}  // namespace vellum
