// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// H265Dec's in-place delivery, the mode the decoder context selects: the decoder's own planes,
// cropped window and strides, equal to the reference pictures, and the copy path's refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/allocator.h"
#include "codec/codec_test_support.h"
#include "codec/h265_dec.h"
#include "reference/reference_decoder.h"

namespace vellum {
namespace {

using test::LoadFixture;
using test::PackedPlanes;

struct ReleaseCodec {
  void operator()(VCodec* codec) const { release(codec); }
};
using CodecPtr = std::unique_ptr<VCodec, ReleaseCodec>;

// What the sink saw of one picture: its window's rows packed, its geometry, its tag.
struct Seen {
  std::vector<uint8_t> planes;
  int32_t width, height, is444;
  uint32_t tag;
  int32_t reportedWidth;  // CTRL_GET_WIDTH asked from inside the sink
};

struct Sink {
  VCodec* codec = nullptr;
  std::vector<Seen> seen;
  int callbacks = 0;

  static void OnPlanes(void* context, const PlanePicture& p, uint32_t tag) noexcept {
    auto* self = static_cast<Sink*>(context);
    Seen s{{}, p.width, p.height, p.is444, tag, 0};
    const int chromaW = p.is444 ? p.width : p.width / 2;
    const int chromaH = p.is444 ? p.height : p.height / 2;
    const uint8_t* planes[3] = {p.planes.y, p.planes.u, p.planes.v};
    const int32_t strides[3] = {p.planes.strideY, p.planes.strideU, p.planes.strideV};
    for (int c = 0; c < 3; ++c) {
      const int w = c == 0 ? p.width : chromaW;
      const int h = c == 0 ? p.height : chromaH;
      EXPECT_GE(strides[c], w);
      for (int r = 0; r < h; ++r) {
        const uint8_t* row = planes[c] + static_cast<size_t>(r) * strides[c];
        s.planes.insert(s.planes.end(), row, row + w);
      }
    }
    (void)self->codec->Control(CTRL_GET_WIDTH, &s.reportedWidth, 0);
    self->seen.push_back(std::move(s));
  }
  static void OnCallback(void* context, uint8_t*, int32_t, uint32_t, float) {
    ++static_cast<Sink*>(context)->callbacks;
  }
};

// An H265Dec delivering in place to `sink`, opened as the decoder context opens it (fixed size
// width x height), with a callback that must never run.
CodecPtr InPlaceCodec(Sink* sink, int32_t width, int32_t height) {
  H265Dec* dec = base::New<H265Dec>();
  EXPECT_NE(dec, nullptr);
  CodecPtr codec(dec);
  dec->DeliverInPlace(Sink::OnPlanes, sink);
  sink->codec = dec;
  int32_t on = 1;
  EXPECT_EQ(dec->Control(CTRL_SET_FIXED_SIZE, &on, 0), 1);
  EXPECT_EQ(dec->Control(CTRL_SET_WIDTH, &width, 0), 1);
  EXPECT_EQ(dec->Control(CTRL_SET_HEIGHT, &height, 0), 1);
  OpenParams params{};
  EXPECT_EQ(dec->Open(params, 0), 1);
  EXPECT_EQ(dec->SetCallback(sink, Sink::OnCallback, nullptr), 1);
  return codec;
}

class InPlaceDelivery : public test::QuietStderrTest,
                        public ::testing::WithParamInterface<const char*> {};

// Every access unit fed under a tag of its own gives, in place, the reference picture of that
// unit, through the cropping window of the stream where it has one.
TEST_P(InPlaceDelivery, PlanesAreTheReferencePictures) {
  const std::vector<uint8_t> stream = LoadFixture(GetParam());
  const auto expected = reference::DecodeStream(stream);
  const auto units = reference::SplitAccessUnits(stream);
  ASSERT_FALSE(expected.empty());
  ASSERT_EQ(units.size(), expected.size());
  Sink sink;
  CodecPtr codec = InPlaceCodec(&sink, expected[0].width, expected[0].height);
  for (size_t k = 0; k < units.size(); ++k) {
    const uint32_t tag = 0x5100u + static_cast<uint32_t>(k);
    ASSERT_EQ(codec->Decode(units[k].data(), static_cast<int32_t>(units[k].size()), tag, 0), 1);
    ASSERT_EQ(sink.seen.size(), k + 1) << "access unit " << k;
    const Seen& s = sink.seen[k];
    EXPECT_EQ(s.tag, tag);
    EXPECT_EQ(s.width, expected[k].width);
    EXPECT_EQ(s.height, expected[k].height);
    EXPECT_EQ(s.is444, expected[k].pixelFormat == "yuv444p" ? 1 : 0);
    EXPECT_EQ(s.reportedWidth, expected[k].width);
    EXPECT_TRUE(s.planes == PackedPlanes(expected[k])) << "planes differ, access unit " << k;
  }
  EXPECT_EQ(sink.callbacks, 0);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, InPlaceDelivery,
                         ::testing::Values("still_420_102x76.hevc", "crop_lt_420_128x96.hevc",
                                           "still_444_101x75.hevc", "anim_ponly_5f_64x48.hevc"),
                         [](const auto& info) {
                           std::string name = info.param;
                           return name.substr(0, name.find('.'));
                         });

class InPlaceRefusals : public test::QuietStderrTest {};

// What the copy path refuses is refused in place too: a 4:2:2 picture and a picture above the
// configured size fail the Decode call and reach nobody.
TEST_F(InPlaceRefusals, RefusedPicturesFailTheCallAndReachNobody) {
  struct Case {
    const char* file;
    int32_t width, height;
  };
  for (const Case& c :
       {Case{"still_422_64x48.hevc", 64, 48}, Case{"still_420_102x76.hevc", 96, 72}}) {
    SCOPED_TRACE(c.file);
    const std::vector<uint8_t> stream = LoadFixture(c.file);
    Sink sink;
    CodecPtr codec = InPlaceCodec(&sink, c.width, c.height);
    EXPECT_EQ(codec->Decode(stream.data(), static_cast<int32_t>(stream.size()), 1, 0), 0);
    EXPECT_TRUE(sink.seen.empty());
    EXPECT_EQ(sink.callbacks, 0);
  }
}

}  // namespace
}  // namespace vellum
