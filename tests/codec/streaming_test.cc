// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Streams fed to the codec objects over many Decode calls, split between NAL units in every
// way: the same pictures as from one call, each reported by the call that completes it, and no
// failure for a picture that is merely not complete yet.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "codec/codec_test_support.h"
#include "reference/reference_decoder.h"
#include "vellum/vellumCodec.h"

namespace vellum {
namespace {

using test::LoadFixture;
using test::PackedPlanes;
using test::Recorder;
using Bytes = std::vector<uint8_t>;

struct ReleaseCodec {
  void operator()(VCodec* codec) const { release(codec); }
};
struct ReleaseCodecX {
  void operator()(XVCodec* codec) const { releaseX(codec); }
};

// Start offsets of the stream's NAL units, each with its start code (a zero byte before
// 00 00 01 belongs to it); the stream's size closes the list.
std::vector<size_t> UnitStarts(const Bytes& stream) {
  std::vector<size_t> starts;
  for (size_t i = 0; i + 3 <= stream.size(); ++i) {
    if (stream[i] == 0 && stream[i + 1] == 0 && stream[i + 2] == 1) {
      starts.push_back(i > 0 && stream[i - 1] == 0 ? i - 1 : i);
      i += 2;
    }
  }
  starts.push_back(stream.size());
  return starts;
}

// Cuts between NAL units: after every unit, after every k-th, or after a random choice of them.
struct SplitCase {
  const char* name;
  int every;      // cut after every `every`-th unit; 0 for random cuts
  uint32_t seed;  // random cuts: each unit boundary cut with probability 1/2
};

const SplitCase kSplits[] = {
    {"EveryUnit", 1, 0}, {"EveryTwoUnits", 2, 0}, {"EveryThreeUnits", 3, 0},
    {"Random1", 0, 1},   {"Random2", 0, 2},       {"Random3", 0, 3},
};

// The pieces of `stream` for a split.
std::vector<Bytes> Pieces(const Bytes& stream, const SplitCase& split) {
  const std::vector<size_t> starts = UnitStarts(stream);
  std::mt19937 random(split.seed);
  std::vector<Bytes> pieces;
  size_t from = 0;
  for (size_t u = 1; u < starts.size(); ++u) {
    const bool last = u + 1 == starts.size();
    const bool cut = split.every ? u % static_cast<size_t>(split.every) == 0 : (random() & 1);
    if (last || cut) {
      pieces.emplace_back(stream.begin() + from, stream.begin() + starts[u]);
      from = starts[u];
    }
  }
  return pieces;
}

const char* const kStreams[] = {
    "still_420_4slices_256x192.hevc",  // one picture of four slices
    "ponly_10f_160x120.hevc",          // P pictures, no reordering
    "reorder_8f_64x48.hevc",           // pictures held back for reordering
    "still_444_64x64.hevc",
};

// Where each picture's last slice segment ends in `stream`, in decoding order.
std::vector<size_t> PictureEnds(const Bytes& stream) {
  const std::vector<size_t> starts = UnitStarts(stream);
  std::vector<size_t> ends;
  for (size_t u = 0; u + 1 < starts.size(); ++u) {
    size_t header = starts[u] + 3;
    if (stream[starts[u] + 2] == 0) ++header;  // four-byte start code
    if (header + 2 >= starts[u + 1]) continue;
    if (((stream[header] >> 1) & 0x3F) >= 32) continue;  // not a slice segment
    if (stream[header + 2] & 0x80) ends.push_back(0);    // first_slice_segment_in_pic_flag
    if (!ends.empty()) ends.back() = starts[u + 1];
  }
  return ends;
}

// Pictures whose last slice segment lies within the first `bytes` bytes.
size_t CompletePictures(const std::vector<size_t>& pictureEnds, size_t bytes) {
  size_t complete = 0;
  for (size_t end : pictureEnds) complete += end <= bytes ? 1 : 0;
  return complete;
}

class StreamingTest : public test::QuietStderrTest,
                      public ::testing::WithParamInterface<std::tuple<const char*, SplitCase>> {
 protected:
  void SetUp() override {
    test::QuietStderrTest::SetUp();
    stream = LoadFixture(std::get<0>(GetParam()));
    expected = reference::DecodeStream(stream);
    pictureEnds = PictureEnds(stream);
    ASSERT_EQ(pictureEnds.size(), expected.size());
    ASSERT_FALSE(expected.empty());
    // Reordering shows as a picture coded later than it is output.
    for (size_t i = 0; i < expected.size(); ++i) {
      reorders |= expected[i].accessUnit != static_cast<int>(i);
    }
    pieces = Pieces(stream, std::get<1>(GetParam()));
    ASSERT_GT(pieces.size(), 1u);
  }

  Bytes stream;
  std::vector<reference::Picture> expected;
  std::vector<size_t> pictureEnds;
  std::vector<Bytes> pieces;
  bool reorders = false;
};

TEST_P(StreamingTest, VCodecGivesTheOneCallPicturesAsTheyComplete) {
#if !VELLUM_LEAN_LIBAVCODEC
  GTEST_SKIP() << "the system libavcodec does not tell whether every block was decoded";
#endif
  std::unique_ptr<VCodec, ReleaseCodec> codec(create(nullptr));
  ASSERT_NE(codec, nullptr);
  OpenParams params = {};
  ASSERT_EQ(codec->Open(params, 0), 1);
  Recorder recorder(codec.get());
  size_t fed = 0;
  for (size_t i = 0; i < pieces.size(); ++i) {
    const uint32_t tag = static_cast<uint32_t>(1000 + i);
    ASSERT_EQ(codec->Decode(pieces[i].data(), static_cast<int32_t>(pieces[i].size()), tag, 0), 1)
        << "piece " << i;
    fed += pieces[i].size();
    if (!reorders) {
      ASSERT_EQ(recorder.deliveries.size(), CompletePictures(pictureEnds, fed))
          << "after piece " << i;
      if (!recorder.deliveries.empty()) {
        EXPECT_EQ(recorder.deliveries.back().tag, tag);
      }
    }
  }
  ASSERT_EQ(codec->Control(CTRL_DRAIN, nullptr, 0), 1);
  ASSERT_EQ(recorder.deliveries.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_TRUE(recorder.deliveries[i].planes == PackedPlanes(expected[i])) << "picture " << i;
  }
}

// An XVCodec call reports the last picture it completes: each call's report is the stream's
// latest complete picture, or none when the call completed none.
TEST_P(StreamingTest, XVCodecReportsTheLastPictureEachCallCompletes) {
#if !VELLUM_LEAN_LIBAVCODEC
  GTEST_SKIP() << "the system libavcodec does not tell whether every block was decoded";
#endif
  if (reorders && std::get<1>(GetParam()).every != 1) {
    GTEST_SKIP() << "pieces of several access units may release several held pictures at once";
  }
  std::unique_ptr<XVCodec, ReleaseCodecX> codec(createX(nullptr));
  ASSERT_NE(codec, nullptr);
  OpenParamsX params = {};
  ASSERT_EQ(codec->Open(params), 1);
  std::vector<Bytes> reported;  // every picture reported, in order
  const auto take = [&](const Bytes& data) {
    uint8_t* picture = nullptr;
    int32_t size = 0;
    EXPECT_EQ(codec->Decode(data.data(), static_cast<int32_t>(data.size()), &picture, &size), 1);
    if (picture) reported.emplace_back(picture, picture + size);
    return picture != nullptr;
  };
  size_t fed = 0;
  size_t complete = 0;
  for (size_t i = 0; i < pieces.size(); ++i) {
    SCOPED_TRACE("piece " + std::to_string(i));
    const bool got = take(pieces[i]);
    fed += pieces[i].size();
    if (reorders) continue;
    const size_t now = CompletePictures(pictureEnds, fed);
    ASSERT_EQ(got, now > complete);
    if (got) {
      EXPECT_TRUE(reported.back() == PackedPlanes(expected[now - 1]));
    }
    complete = now;
  }
  const Bytes endOfBitstream = {0, 0, 1, 0x4A, 0x01};
  while (take(endOfBitstream) && reported.size() <= expected.size()) {
  }
  if (reorders) {
    ASSERT_EQ(reported.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_TRUE(reported[i] == PackedPlanes(expected[i])) << "picture " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Splits, StreamingTest,
                         ::testing::Combine(::testing::ValuesIn(kStreams),
                                            ::testing::ValuesIn(kSplits)),
                         [](const auto& info) {
                           std::string name = std::get<0>(info.param);
                           name = name.substr(0, name.find('.'));
                           return name + "_" + std::get<1>(info.param).name;
                         });

class StreamingFailureTest : public test::QuietStderrTest {};

// A picture whose last slice never comes fails in the call that begins the next picture, whose
// own units that call still decodes; at the drain, the drain fails.
TEST_F(StreamingFailureTest, PictureLeftIncompleteFailsWhenTheNextBegins) {
#if !VELLUM_LEAN_LIBAVCODEC
  GTEST_SKIP() << "the system libavcodec does not tell whether every block was decoded";
#endif
  expectedStderr = "Error while decoding frame \nError while decoding frame \n";
  const Bytes stream = LoadFixture("still_420_4slices_256x192.hevc");
  const std::vector<size_t> starts = UnitStarts(stream);
  ASSERT_EQ(starts.size(), 8u);  // VPS, SPS, PPS, four slices, end
  const Bytes withoutLastSlice(stream.begin(), stream.begin() + starts[6]);
  const auto expected = reference::DecodeStream(stream);

  std::unique_ptr<VCodec, ReleaseCodec> codec(create(nullptr));
  OpenParams params = {};
  ASSERT_EQ(codec->Open(params, 0), 1);
  Recorder recorder(codec.get());
  const auto decode = [&](const Bytes& data, uint32_t tag) {
    return codec->Decode(data.data(), static_cast<int32_t>(data.size()), tag, 0);
  };
  EXPECT_EQ(decode(withoutLastSlice, 1), 1) << "not complete yet";
  EXPECT_EQ(decode(stream, 2), 0) << "the next picture begins";
  ASSERT_EQ(recorder.deliveries.size(), 1u) << "and is decoded";
  EXPECT_TRUE(recorder.deliveries[0].planes == PackedPlanes(expected[0]));
  EXPECT_EQ(recorder.deliveries[0].tag, 2u);
  EXPECT_EQ(decode(withoutLastSlice, 3), 1);
  EXPECT_EQ(codec->Control(CTRL_DRAIN, nullptr, 0), 0);
  EXPECT_EQ(recorder.deliveries.size(), 1u);
}

}  // namespace
}  // namespace vellum
