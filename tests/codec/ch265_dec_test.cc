// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// CH265Dec: the last picture of a Decode call through the out-arguments, its layouts and
// rejections, and the controls it accepts.
#include <gtest/gtest.h>

#include <ostream>

#include <cstring>
#include <memory>
#include <vector>

#include "codec/codec_test_support.h"
#include "reference/reference_decoder.h"
#include "vellum/vellumCodec.h"

namespace vellum {
namespace {

using test::LoadFixture;
using test::PackedPlanes;

// Objects from createX go back through releaseX, not delete. unique_ptr skips the deleter when it
// holds null, so a failed create needs no special case.
struct ReleaseCodec {
  void operator()(XVCodec* codec) const { releaseX(codec); }
};
using CodecPtr = std::unique_ptr<XVCodec, ReleaseCodec>;

// Stands for "Decode wrote nothing". It is a value to compare with, not memory to read, so a test
// that expects a picture has to rule it out before using the pointer.
uint8_t* const kUntouched = reinterpret_cast<uint8_t*>(0x1234);
// Negative, so it cannot equal the byte count of a real picture.
constexpr int32_t kUntouchedSize = -77;

// Sets the header option before Open. It checks with EXPECT because the ASSERT macros return
// without a value and so do not compile in a function that returns one; a failed step is recorded
// and the helper carries on.
CodecPtr OpenCodec(int32_t header = 0) {
  XVCodec* raw = nullptr;
  CodecPtr codec(createX(&raw));
  EXPECT_NE(codec, nullptr);
  EXPECT_EQ(codec->Control(CTRL_SET_HEADER, &header, 0), 1);
  OpenParamsX params = {};
  params.word[1] = 320;
  params.word[2] = 240;
  EXPECT_EQ(codec->Open(params), 1);
  return codec;
}

// One Decode call; the out-arguments start as kUntouched / kUntouchedSize.
struct Result {
  int32_t result;
  uint8_t* picture;
  int32_t size;
};

// Seeds both out-arguments afresh, so a sentinel still there afterwards shows that this very call
// stored nothing. The tests do not free the picture, and they copy its bytes before the next call
// on the codec.
Result Decode(XVCodec* codec, const std::vector<uint8_t>& bytes) {
  Result r = {0, kUntouched, kUntouchedSize};
  r.result = codec->Decode(bytes.data(), static_cast<int32_t>(bytes.size()), &r.picture, &r.size);
  return r;
}

std::vector<uint8_t> Concat(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  std::vector<uint8_t> all(a);
  all.insert(all.end(), b.begin(), b.end());
  return all;
}

// The bytes of an access unit before its first slice's start code: VPS, SPS and PPS.
std::vector<uint8_t> ParameterSetsOf(const std::vector<uint8_t>& unit) {
  // Starts at 4 to step over the first unit's own start code, and stops early enough for unit[i +
  // 3] to stay in range. The type is the six bits above the lowest bit of the header byte: 0x40
  // gives 32 (VPS, passed over), 0x26 gives 19 (a slice, match). With a four-byte start code the
  // match falls on its second zero, so the leading zero stays with the parameter sets.
  for (size_t i = 4; i + 4 < unit.size(); ++i) {
    if (unit[i] == 0 && unit[i + 1] == 0 && unit[i + 2] == 1 && ((unit[i + 3] >> 1) & 0x3F) < 32) {
      return std::vector<uint8_t>(unit.begin(), unit.begin() + i);
    }
  }
  // No slice was found. NoPictureLeavesOutArgumentsUntouched asserts that the result is not empty,
  // so that it does not feed the codec nothing.
  return {};
}

// No test of this suite sets expectedStderr, so each of them also checks that CH265Dec prints
// nothing, even for the streams it rejects.
class CH265DecTest : public test::QuietStderrTest {};

// Hand-worked layouts; offsets without the header zone.
struct LayoutCase {
  const char* file;
  int32_t width;
  int32_t height;
  size_t offsetU;
  size_t offsetV;
  int32_t byteCount;
};

// Shown in test output; printing the bytes would read struct padding.
void PrintTo(const LayoutCase& c, std::ostream* os) {
  *os << c.file;
}

// With n = width x height, U starts at n. For 4:2:0, V starts at n + n/4 and the count is 3n/2:
// 102 x 76 gives n = 7752, V at 7752 + 1938 = 9690 and 11628 bytes. For 4:4:4, V starts at 2n and
// the count is 3n: 101 x 75 gives 7575, 15150 and 22725.
const LayoutCase kLayoutCases[] = {
    {"still_420_102x76.hevc", 102, 76, 7752, 9690, 11628},
    // 4:4:4 gets the 4:4:4 layout and byte count.
    {"still_444_64x64.hevc", 64, 64, 4096, 8192, 12288},
    {"still_444_101x75.hevc", 101, 75, 7575, 15150, 22725},
    // Larger than the 6,144,000-byte buffer of Open.
    {"flat_420_3840x2160.hevc", 3840, 2160, 8294400, 10368000, 12441600},
};

// The bool is the header option, so each of the four files runs twice, with and without the
// 64-byte zone in front of the planes.
class CH265DecLayoutTest : public test::QuietStderrTest,
                           public ::testing::WithParamInterface<std::tuple<LayoutCase, bool>> {};

TEST_P(CH265DecLayoutTest, ReturnsPictureThroughOutArguments) {
  const auto& [c, header] = GetParam();
  const std::vector<uint8_t> stream = LoadFixture(c.file);
  const auto expected = reference::DecodeStream(stream);
  ASSERT_EQ(expected.size(), 1u);
  CodecPtr codec = OpenCodec(header ? 1 : 0);
  const Result r = Decode(codec.get(), stream);
  ASSERT_EQ(r.result, 1);
  ASSERT_NE(r.picture, kUntouched);
  EXPECT_EQ(r.size, c.byteCount);
  // The reported size leaves out the header zone: with the option on, the planes begin 64 bytes
  // into the buffer and r.size bytes follow from there.
  const size_t o = header ? 64 : 0;
  EXPECT_TRUE(std::vector<uint8_t>(r.picture + o, r.picture + o + r.size) ==
              PackedPlanes(expected[0]));
  int32_t value = 0;
  EXPECT_EQ(codec->Control(CTRL_GET_WIDTH, &value, 0), 1);
  EXPECT_EQ(value, c.width);
  EXPECT_EQ(codec->Control(CTRL_GET_HEIGHT, &value, 0), 1);
  EXPECT_EQ(value, c.height);
  if (header) {
    DecodedPictureHeader h;
    std::memcpy(&h, r.picture, sizeof(h));
    EXPECT_EQ(h.planeY, r.picture + 64);
    EXPECT_EQ(h.planeU, r.picture + 64 + c.offsetU);
    EXPECT_EQ(h.planeV, r.picture + 64 + c.offsetV);
    EXPECT_EQ(h.strideY, c.width);
    // Half the width for 4:4:4 too, although those chroma planes are packed at full width. For 101
    // x 75 the header says 50, while U takes 7575 bytes, 101 per row; code that walks 4:4:4 chroma
    // by this stride would read the wrong rows.
    EXPECT_EQ(h.strideU, c.width / 2);
    EXPECT_EQ(h.strideV, c.width / 2);
    EXPECT_EQ(h.width, c.width);
    EXPECT_EQ(h.height, c.height);
    EXPECT_EQ(h.zero, 0);
    EXPECT_EQ(h.one, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, CH265DecLayoutTest,
                         ::testing::Combine(::testing::ValuesIn(kLayoutCases), ::testing::Bool()),
                         [](const auto& info) {
                           // gtest allows only letters, digits and underscores in these names, so
                           // the file name is cut at its first dot: still_420_102x76_Header. The
                           // suffix keeps the two runs of one file apart, since names must be
                           // unique.
                           std::string name = std::get<0>(info.param).file;
                           name = name.substr(0, name.find('.'));
                           return name + (std::get<1>(info.param) ? "_Header" : "_Plain");
                         });

// Result 1 means that the call did not fail, not that there is a picture. Callers have to look at
// the out-arguments to tell the two apart.
TEST_F(CH265DecTest, NoPictureLeavesOutArgumentsUntouched) {
  const auto units = reference::SplitAccessUnits(LoadFixture("still_420_102x76.hevc"));
  ASSERT_EQ(units.size(), 1u);
  const std::vector<uint8_t> parameterSets = ParameterSetsOf(units[0]);
  ASSERT_FALSE(parameterSets.empty());
  CodecPtr codec = OpenCodec();
  const Result r = Decode(codec.get(), parameterSets);
  EXPECT_EQ(r.result, 1);
  EXPECT_EQ(r.picture, kUntouched);
  EXPECT_EQ(r.size, kUntouchedSize);
}

// The out-arguments have room for one picture, so when one buffer completes two, the first is not
// reported. Feed one access unit per call to get them all.
TEST_F(CH265DecTest, TwoPicturesReportTheSecond) {
  const std::vector<uint8_t> stream = LoadFixture("ponly_10f_160x120.hevc");
  const auto units = reference::SplitAccessUnits(stream);
  const auto expected = reference::DecodeStream(stream);
  ASSERT_GE(units.size(), 2u);
  CodecPtr codec = OpenCodec();
  const Result r = Decode(codec.get(), Concat(units[0], units[1]));
  ASSERT_EQ(r.result, 1);
  EXPECT_EQ(r.size, 160 * 120 * 3 / 2);
  EXPECT_TRUE(std::vector<uint8_t>(r.picture, r.picture + r.size) == PackedPlanes(expected[1]));
}

// A Decode of a lone end-of-bitstream unit drains: the pictures a reordering stream held back
// come out one per call, in output order, then a call reports nothing; decoding then goes on
// as for a new stream.
TEST_F(CH265DecTest, EndOfBitstreamUnitDrainsOnePictureAtATime) {
  const std::vector<uint8_t> stream = LoadFixture("reorder_8f_64x48.hevc");
  const std::vector<uint8_t> still = LoadFixture("still_420_102x76.hevc");
  const auto expected = reference::DecodeStream(stream);
  ASSERT_EQ(expected.size(), 8u);
  // The header byte 0x4A is type 37 (0x4A >> 1), end of bitstream, and 0x01 is the second header
  // byte. With the start code that makes five bytes, above the four-byte minimum that
  // ArgumentChecksAndClose pins down.
  const std::vector<uint8_t> endOfBitstream = {0, 0, 1, 0x4A, 0x01};
  CodecPtr codec = OpenCodec();
  const Result nothingHeld = Decode(codec.get(), endOfBitstream);
  EXPECT_EQ(nothingHeld.result, 1);
  EXPECT_EQ(nothingHeld.picture, kUntouched);

  std::vector<std::vector<uint8_t>> pictures;
  for (const auto& unit : reference::SplitAccessUnits(stream)) {
    const Result r = Decode(codec.get(), unit);
    ASSERT_EQ(r.result, 1);
    if (r.picture != kUntouched) pictures.emplace_back(r.picture, r.picture + r.size);
  }
  // If all eight pictures had come out during the feeding, the drain loop below would have nothing
  // to show and the test would pass without testing it.
  EXPECT_LT(pictures.size(), 8u) << "the stream must hold pictures back";
  // Ends at the first call that leaves the sentinel in place. The ASSERT_LT inside bounds the
  // loop, so a codec that kept on reporting pictures would fail the test and not hang it.
  for (;;) {
    const Result r = Decode(codec.get(), endOfBitstream);
    ASSERT_EQ(r.result, 1);
    if (r.picture == kUntouched) break;
    ASSERT_LT(pictures.size(), 8u);
    pictures.emplace_back(r.picture, r.picture + r.size);
  }
  ASSERT_EQ(pictures.size(), 8u);
  for (size_t i = 0; i < pictures.size(); ++i) {
    EXPECT_TRUE(pictures[i] == PackedPlanes(expected[i])) << "picture " << i;
  }
  // The same codec, without Close and Open, now takes a stream of another size, 102 x 76 after 64
  // x 48, and reports its picture in the call that fed it.
  const Result next = Decode(codec.get(), still);
  ASSERT_EQ(next.result, 1);
  ASSERT_NE(next.picture, kUntouched);
  EXPECT_TRUE(std::vector<uint8_t>(next.picture, next.picture + next.size) ==
              PackedPlanes(reference::DecodeStream(still)[0]));
}

TEST_F(CH265DecTest, UnsupportedStreamsFailSilently) {
  CodecPtr codec = OpenCodec();
  for (const char* file : {"still_422_64x48.hevc", "still_420_10bit_64x48.hevc"}) {
    const Result r = Decode(codec.get(), LoadFixture(file));
    EXPECT_EQ(r.result, 0) << file;
    EXPECT_EQ(r.picture, kUntouched) << file;
  }
  // Parameter sets alone, then a picture of an 8-bit stream: the 10-bit format is gone.
  const auto units = reference::SplitAccessUnits(LoadFixture("ponly_10f_160x120.hevc"));
  ASSERT_GE(units.size(), 2u);
  // The first access unit is split so that its picture arrives in a later call than its parameter
  // sets. The codec has to keep the sets between calls, and the rejected streams before must not
  // spoil them.
  const std::vector<uint8_t> parameterSets = ParameterSetsOf(units[0]);
  const std::vector<uint8_t> picture(units[0].begin() + parameterSets.size(), units[0].end());
  EXPECT_EQ(Decode(codec.get(), parameterSets).result, 1);
  EXPECT_EQ(Decode(codec.get(), picture).result, 1);
  EXPECT_EQ(Decode(codec.get(), units[1]).result, 1);
}

TEST_F(CH265DecTest, CutSliceFailsWithoutAPicture) {
#if !VELLUM_LEAN_LIBAVCODEC
  // GTEST_SKIP returns from the test, so the code below is still compiled in such a build but does
  // not run.
  GTEST_SKIP() << "the system libavcodec does not tell whether every block was decoded";
#endif
  const std::vector<uint8_t> stream = LoadFixture("still_420_102x76.hevc");
  CodecPtr codec = OpenCodec();
  // Dropping the last 40 bytes leaves the parameter sets and the start of the slice whole, so the
  // failure comes from the missing slice data. The full stream then decodes on the same codec.
  const std::vector<uint8_t> cut(stream.begin(), stream.end() - 40);
  const Result r = Decode(codec.get(), cut);
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(r.picture, kUntouched);
  EXPECT_EQ(Decode(codec.get(), stream).result, 1) << "the whole picture decodes";
}

TEST_F(CH265DecTest, ArgumentChecksAndClose) {
  const std::vector<uint8_t> stream = LoadFixture("still_420_102x76.hevc");
  CodecPtr codec = OpenCodec();
  uint8_t* picture = kUntouched;
  int32_t size = kUntouchedSize;
  EXPECT_EQ(codec->Decode(nullptr, 8, &picture, &size), 0);
  EXPECT_EQ(codec->Decode(stream.data(), 3, &picture, &size), 0);
  // Four bytes is the smallest size accepted. It succeeds with nothing to report, which the check
  // of picture further down relies on.
  EXPECT_EQ(codec->Decode(stream.data(), 4, &picture, &size), 1);
  EXPECT_EQ(codec->Decode(stream.data(), static_cast<int32_t>(stream.size()), nullptr, &size), 0);
  EXPECT_EQ(codec->Decode(stream.data(), static_cast<int32_t>(stream.size()), &picture, nullptr),
            0);
  // Covers all the calls above, including the one with a null size pointer: it had a valid place
  // for the picture and still must not fill it.
  EXPECT_EQ(picture, kUntouched);
  EXPECT_EQ(codec->Close(), 1);
  EXPECT_EQ(codec->Close(), 0);
  EXPECT_EQ(Decode(codec.get(), stream).result, 0) << "closed";
}

TEST_F(CH265DecTest, AcceptsOnlyWidthHeightAndHeader) {
  CodecPtr codec = OpenCodec();
  // The value is checked along with the result, because a 0 alone does not prove that nothing was
  // written: on H265Dec, id 43 reports 0 and yet stores the 4:4:4 flag. Here it leaves the value
  // alone.
  for (int32_t id : {17, 31, 32, 33, 37, 40, 43, 44, 0}) {
    int32_t value = 0x5A5A;
    EXPECT_EQ(codec->Control(id, &value, 0), 0) << "id " << id;
    EXPECT_EQ(value, 0x5A5A) << "id " << id;
  }
}

}  // namespace
}  // namespace vellum
