// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// H265Dec: pictures delivered within Decode, identical to the reference; buffer layouts; the
// fixed-size option; drain; rejected streams; controls and default parameters.
#include <gtest/gtest.h>

#include <ostream>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "codec/codec_test_support.h"
#include "platform/processor_override.h"
#include "reference/reference_decoder.h"
#include "vellum/vellumCodec.h"

namespace vellum {
namespace {

using test::Delivery;
using test::LoadFixture;
using test::PackedPlanes;
using test::Recorder;

struct ReleaseCodec {
  void operator()(VCodec* codec) const { release(codec); }
};
using CodecPtr = std::unique_ptr<VCodec, ReleaseCodec>;

OpenParams NominalParams() {
  OpenParams params = {};
  params.word[1] = 320;
  params.word[2] = 240;
  return params;
}

// Returns the codec still closed, so that a test can set options before Open or try calls on a
// closed decoder.
CodecPtr NewCodec() {
  VCodec* raw = nullptr;
  CodecPtr codec(create(&raw));
  EXPECT_NE(codec, nullptr);
  return codec;
}

// Control takes a pointer; this passes the address of the local copy, so it suits the ids that
// read a value. For those that write one, use Read.
int32_t Set(VCodec* codec, int32_t id, int32_t value) {
  return codec->Control(id, &value, 0);
}

// A codec opened with the fixed-size option for width x height.
CodecPtr NewFixedSizeCodec(int32_t width, int32_t height) {
  CodecPtr codec = NewCodec();
  // The option and both sizes go in before Open, because Open allocates the fixed buffer from them
  // and that buffer does not grow later.
  EXPECT_EQ(Set(codec.get(), CTRL_SET_FIXED_SIZE, 1), 1);
  EXPECT_EQ(Set(codec.get(), CTRL_SET_WIDTH, width), 1);
  EXPECT_EQ(Set(codec.get(), CTRL_SET_HEIGHT, height), 1);
  EXPECT_EQ(codec->Open(NominalParams(), 0), 1);
  return codec;
}

int32_t Decode(VCodec* codec, const std::vector<uint8_t>& bytes, uint32_t tag = 0) {
  return codec->Decode(bytes.data(), static_cast<int32_t>(bytes.size()), tag, 0);
}

int32_t Read(VCodec* codec, int32_t id) {
  // Neither a size nor a flag, so a Control that writes nothing shows up as -7 and is not mistaken
  // for 0.
  int32_t value = -7;
  (void)codec->Control(id, &value, 0);  // 43 reports 0 yet writes; the value is what counts
  return value;
}

// Hand-worked layouts (n = W x H; 4:2:0: V at n + n/4, count 3n/2; 4:4:4: V at 2n, count
// 3n); offsets without the 64-byte header zone.
struct StillCase {
  const char* file;
  int32_t width;
  int32_t height;
  int32_t is444;
  size_t offsetU;
  size_t offsetV;
  int32_t byteCount;
  // For 4:4:4 this differs from the real row length: 17 x 17 gives 17 / 2 = 8, while the U plane
  // is 289 bytes, 17 per row.
  int32_t chromaStride;  // header strides U and V: W / 2, also for 4:4:4
};

// Shown in test output; printing the bytes would read struct padding.
void PrintTo(const StillCase& c, std::ostream* os) {
  *os << c.file;
}

// The offsets follow from the formulas above: 17 x 17 gives n = 289, V at 578 and 867 bytes; 128 x
// 96 gives n = 12288, V at 12288 + 3072 = 15360 and 18432 bytes. The cropped stream has the same
// packed layout as any other, since the sizes are those of the visible window.
const StillCase kStillCases[] = {
    {"still_420_102x76.hevc", 102, 76, 0, 7752, 9690, 11628, 51},
    {"alpha_grey_420_102x76.hevc", 102, 76, 0, 7752, 9690, 11628, 51},
    // Window 16 columns left, 8 rows top: luma copied from (16, 8), chroma from (8, 4).
    {"crop_lt_420_128x96.hevc", 128, 96, 0, 12288, 15360, 18432, 64},
    {"still_444_64x64.hevc", 64, 64, 1, 4096, 8192, 12288, 32},
    {"still_444_101x75.hevc", 101, 75, 1, 7575, 15150, 22725, 50},
    {"still_444_17x17.hevc", 17, 17, 1, 289, 578, 867, 8},
    {"still_420_4slices_256x192.hevc", 256, 192, 0, 49152, 61440, 73728, 128},
    {"photo_420_1920x1080.hevc", 1920, 1080, 0, 2073600, 2592000, 3110400, 960},
    // 12,441,600 picture bytes: more than the default 6,144,000-byte buffer.
    {"flat_420_3840x2160.hevc", 3840, 2160, 0, 8294400, 10368000, 12441600, 1920},
};

// Pairs each stream with the header option off and on, so the planes are checked both at the start
// of the buffer and 64 bytes into it.
class H265DecStillTest : public test::QuietStderrTest,
                         public ::testing::WithParamInterface<std::tuple<StillCase, bool>> {};

TEST_P(H265DecStillTest, DeliversPictureWithinDecode) {
  const auto& [c, header] = GetParam();
  const std::vector<uint8_t> stream = LoadFixture(c.file);
  const auto expected = reference::DecodeStream(stream);
  ASSERT_EQ(expected.size(), 1u);

  CodecPtr codec = NewCodec();
  ASSERT_EQ(Set(codec.get(), CTRL_SET_HEADER, header ? 1 : 0), 1);
  ASSERT_EQ(codec->Open(NominalParams(), 0), 1);
  Recorder recorder(codec.get(), header);
  // The tag has its top bit set, so a path that narrowed it or took it for a signed number
  // somewhere could show in the comparison below.
  ASSERT_EQ(Decode(codec.get(), stream, 0xC0DE0001u), 1);

  // No drain comes before this check: the picture must have been delivered by the time Decode
  // returned.
  ASSERT_EQ(recorder.deliveries.size(), 1u);
  const Delivery& d = recorder.deliveries[0];
  EXPECT_EQ(d.size, c.byteCount);
  EXPECT_EQ(d.tag, 0xC0DE0001u);
  EXPECT_EQ(d.width, c.width);
  EXPECT_EQ(d.height, c.height);
  EXPECT_EQ(d.is444, c.is444);
  EXPECT_TRUE(d.planes == PackedPlanes(expected[0])) << "planes differ from the reference";
  if (header) {
    DecodedPictureHeader h;
    // The zone was copied during the callback, but the plane pointers in it still refer to the
    // codec's buffer. They are compared with the address the callback received and not read
    // through.
    std::memcpy(&h, d.zone.data(), sizeof(h));
    EXPECT_EQ(h.planeY, d.buffer + 64);
    EXPECT_EQ(h.planeU, d.buffer + 64 + c.offsetU);
    EXPECT_EQ(h.planeV, d.buffer + 64 + c.offsetV);
    EXPECT_EQ(h.strideY, c.width);
    EXPECT_EQ(h.strideU, c.chromaStride);
    EXPECT_EQ(h.strideV, c.chromaStride);
    EXPECT_EQ(h.width, c.width);
    EXPECT_EQ(h.height, c.height);
    EXPECT_EQ(h.zero, 0);
    EXPECT_EQ(h.one, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, H265DecStillTest,
                         ::testing::Combine(::testing::ValuesIn(kStillCases), ::testing::Bool()),
                         [](const auto& info) {
                           std::string name = std::get<0>(info.param).file;
                           // Cut at the dot, which gtest does not allow in a test name; the suffix
                           // then tells the two header runs of a file apart.
                           name = name.substr(0, name.find('.'));
                           return name + (std::get<1>(info.param) ? "_Header" : "_Plain");
                         });

class H265DecTest : public test::QuietStderrTest {};

TEST_F(H265DecTest, POnlySequenceDeliversEachPictureInItsOwnCall) {
  const std::vector<uint8_t> stream = LoadFixture("ponly_10f_160x120.hevc");
  const auto units = reference::SplitAccessUnits(stream);
  const auto expected = reference::DecodeStream(stream);
  ASSERT_EQ(units.size(), 10u);
  ASSERT_EQ(expected.size(), 10u);

  CodecPtr codec = NewCodec();
  ASSERT_EQ(codec->Open(NominalParams(), 0), 1);
  Recorder recorder(codec.get());
  for (size_t i = 0; i < units.size(); ++i) {
    ASSERT_EQ(Decode(codec.get(), units[i], static_cast<uint32_t>(100 + i)), 1);
    // The count must grow by one with each call. Looking only at the total after the loop would
    // also accept a picture held back and delivered with the next access unit.
    ASSERT_EQ(recorder.deliveries.size(), i + 1) << "access unit " << i;
    EXPECT_EQ(recorder.deliveries[i].tag, 100 + i);
    EXPECT_EQ(recorder.deliveries[i].size, 160 * 120 * 3 / 2);
    EXPECT_TRUE(recorder.deliveries[i].planes == PackedPlanes(expected[i])) << "picture " << i;
  }
}

TEST_F(H265DecTest, BufferOfManyPicturesDeliversAllInOrder) {
  const std::vector<uint8_t> stream = LoadFixture("anim_ponly_30f_320x240.hevc");
  const auto expected = reference::DecodeStream(stream);
  ASSERT_EQ(expected.size(), 30u);

  CodecPtr codec = NewCodec();
  ASSERT_EQ(codec->Open(NominalParams(), 0), 1);
  Recorder recorder(codec.get());
  // One call carries all 30 access units, so the callback runs 30 times before Decode returns. The
  // recorder copies the planes each time, so the comparison does not depend on what the buffer
  // holds afterwards.
  ASSERT_EQ(Decode(codec.get(), stream, 9), 1);
  ASSERT_EQ(recorder.deliveries.size(), 30u);
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_TRUE(recorder.deliveries[i].planes == PackedPlanes(expected[i])) << "picture " << i;
  }
}

TEST_F(H265DecTest, ReorderingStillComesOutOnDrainAndDecodingGoesOn) {
  const std::vector<uint8_t> reorder = LoadFixture("reorder_still_128x96.hevc");
  const std::vector<uint8_t> still = LoadFixture("still_420_102x76.hevc");
  const auto expectedReorder = reference::DecodeStream(reorder);
  const auto expectedStill = reference::DecodeStream(still);
  ASSERT_EQ(expectedReorder.size(), 1u);

  CodecPtr codec = NewCodec();
  // A drain needs an open decoder. Once open it succeeds even with nothing held, so its result
  // does not tell whether a picture came out.
  EXPECT_EQ(codec->Control(CTRL_DRAIN, nullptr, 0), 0) << "closed";
  ASSERT_EQ(codec->Open(NominalParams(), 0), 1);
  Recorder recorder(codec.get());
  EXPECT_EQ(codec->Control(CTRL_DRAIN, nullptr, 0), 1) << "nothing held";
  EXPECT_TRUE(recorder.deliveries.empty());

  // The second round shows that a drain leaves the decoder ready for more input. At its start one
  // picture has been delivered, hence the count equal to `round` after Decode and one more after
  // the drain.
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(Decode(codec.get(), reorder, 5), 1);
    EXPECT_EQ(recorder.deliveries.size(), static_cast<size_t>(round)) << "held for reordering";
    ASSERT_EQ(codec->Control(CTRL_DRAIN, nullptr, 0), 1);
    ASSERT_EQ(recorder.deliveries.size(), static_cast<size_t>(round + 1));
    EXPECT_EQ(recorder.deliveries.back().tag, 5u) << "the tag of the call that fed it";
    EXPECT_EQ(recorder.deliveries.back().width, 128);
    EXPECT_TRUE(recorder.deliveries.back().planes == PackedPlanes(expectedReorder[0]));
  }
  ASSERT_EQ(Decode(codec.get(), still, 6), 1);
  ASSERT_EQ(recorder.deliveries.size(), 3u);
  EXPECT_TRUE(recorder.deliveries.back().planes == PackedPlanes(expectedStill[0]));
}

TEST_F(H265DecTest, ReorderedSequenceCompletesInOutputOrderOnDrain) {
  const std::vector<uint8_t> stream = LoadFixture("reorder_8f_64x48.hevc");
  const auto units = reference::SplitAccessUnits(stream);
  const auto expected = reference::DecodeStream(stream);
  ASSERT_EQ(units.size(), 8u);
  ASSERT_EQ(expected.size(), 8u);

  CodecPtr codec = NewCodec();
  ASSERT_EQ(codec->Open(NominalParams(), 0), 1);
  Recorder recorder(codec.get());
  // Each picture comes out, in output order, with the tag of the call during which it comes
  // out: a later Decode call's, or during the drain the last Decode call's.
  std::vector<uint32_t> callTags;
  for (size_t i = 0; i < units.size(); ++i) {
    const uint32_t tag = static_cast<uint32_t>(100 + i);
    ASSERT_EQ(Decode(codec.get(), units[i], tag), 1);
    // resize fills only the new places, so the pictures that came out during this call get its tag
    // and the earlier ones keep theirs. If a call delivers nothing, the size stays as it is and
    // nothing is added.
    callTags.resize(recorder.deliveries.size(), tag);
  }
  const size_t beforeDrain = recorder.deliveries.size();
  // Fewer than 7 of the 8 delivered leaves at least two for the drain, so this one call has to run
  // the callback more than once.
  EXPECT_LT(beforeDrain, 7u) << "the drain must release several pictures at once";
  ASSERT_EQ(codec->Control(CTRL_DRAIN, nullptr, 0), 1);
  ASSERT_EQ(recorder.deliveries.size(), 8u);
  // What is left comes out in the drain, which has no tag of its own and uses that of the last
  // Decode call, 100 + 7.
  callTags.resize(8, 107);
  bool outOfOrder = false;
  bool taggedLate = false;
  for (size_t i = 0; i < expected.size(); ++i) {
    ASSERT_GE(expected[i].accessUnit, 0);
    // This and the next line check the fixture, not the codec: unless some picture is coded out of
    // output order and tagged with a later call than its own, the tag comparison could not tell
    // the two tagging rules apart.
    outOfOrder |= expected[i].accessUnit != static_cast<int>(i);
    taggedLate |= callTags[i] != static_cast<uint32_t>(100 + expected[i].accessUnit);
    EXPECT_EQ(recorder.deliveries[i].tag, callTags[i]) << "picture " << i;
    EXPECT_TRUE(recorder.deliveries[i].planes == PackedPlanes(expected[i])) << "picture " << i;
  }
  EXPECT_TRUE(taggedLate) << "some picture must come out in a later call than its own";
  EXPECT_TRUE(outOfOrder) << "the fixture must code pictures out of output order";
}

TEST_F(H265DecTest, SkipLoopFilterMatchesReferenceWithoutFilters) {
  const std::vector<uint8_t> stream = LoadFixture("ponly_10f_160x120.hevc");
  const auto units = reference::SplitAccessUnits(stream);
  const auto filtered = reference::DecodeStream(stream);
  const auto unfiltered = reference::DecodeStream(stream, {.skipLoopFilter = true});
  ASSERT_EQ(unfiltered.size(), 10u);
  // If both references were equal, the test would pass even with the control having no effect.
  ASSERT_FALSE(PackedPlanes(filtered[0]) == PackedPlanes(unfiltered[0]))
      << "the fixture must show the in-loop filters";

  CodecPtr codec = NewCodec();
  ASSERT_EQ(codec->Open(NominalParams(), 0), 1);
  Recorder recorder(codec.get());
  // Set once; stays in force for every later call, also across Close and Open.
  ASSERT_EQ(codec->Control(CTRL_SKIP_LOOP_FILTER, nullptr, 0), 1);
  // Closing and opening again, before anything is decoded, shows that the option belongs to the
  // object and not to one open session. The recorder is not registered again either, so the
  // callback has to survive as well.
  ASSERT_EQ(codec->Close(), 1);
  ASSERT_EQ(codec->Open(NominalParams(), 0), 1);
  for (const auto& unit : units) ASSERT_EQ(Decode(codec.get(), unit), 1);
  ASSERT_EQ(recorder.deliveries.size(), 10u);
  for (size_t i = 0; i < unfiltered.size(); ++i) {
    EXPECT_TRUE(recorder.deliveries[i].planes == PackedPlanes(unfiltered[i])) << "picture " << i;
  }
}

TEST_F(H265DecTest, LumaOnlyNextKeepsLumaExact) {
  const std::vector<uint8_t> stream = LoadFixture("alpha_grey_420_102x76.hevc");
  const auto expected = reference::DecodeStream(stream);
  CodecPtr codec = NewCodec();
  ASSERT_EQ(codec->Open(NominalParams(), 0), 1);
  Recorder recorder(codec.get());
  ASSERT_EQ(codec->Control(CTRL_LUMA_ONLY_NEXT, nullptr, 0), 1);
  ASSERT_EQ(Decode(codec.get(), stream), 1);
  ASSERT_EQ(recorder.deliveries.size(), 1u);
  // Only luma is compared, as the control makes no promise about chroma here. The delivered bytes
  // begin with the Y plane, so the first 7752 of them (102 x 76) are the ones checked.
  const auto& luma = expected[0].planes[0];
  EXPECT_TRUE(std::equal(luma.begin(), luma.end(), recorder.deliveries[0].planes.begin()));
}

// Fixed-size option: the buffer and the check come from the configured size rounded up to
// multiples of 8 (W8, H8); a picture of more than W8 x H8 pixels is refused.
struct FixedSizeCase {
  const char* file;
  int32_t configuredWidth;
  int32_t configuredHeight;
  // False when the picture has more pixels than W8 x H8. Only the product counts, not the single
  // sides.
  bool delivered;
  int32_t is444;
};

void PrintTo(const FixedSizeCase& c, std::ostream* os) {
  *os << c.file << " configured " << c.configuredWidth << "x" << c.configuredHeight;
}

// The 57 x 57 case sits exactly on the limit: both sides round up to 64, and 64 x 64 = 4096 is
// just the pixel count of the picture. In the case after it, 56 is already a multiple of 8 and
// stays, so the same picture is refused.
const FixedSizeCase kFixedSizeCases[] = {
    {"still_420_102x76.hevc", 102, 76, true, 0},
    {"still_420_102x76.hevc", 100, 75, true, 0},  // W8 x H8 = 104 x 80 = 8320 >= 7752
    {"still_420_102x76.hevc", 96, 72, false, 0},  // 96 x 72 = 6912 < 7752
    {"still_444_64x64.hevc", 64, 64, true, 1},    // 3 x 65 x 64 bytes hold 4:4:4 64 x 64
    {"still_444_64x64.hevc", 57, 57, true, 1},
    {"still_444_64x64.hevc", 56, 64, false, 1},  // 56 x 64 = 3584 < 4096
};

class H265DecFixedSizeTest : public test::QuietStderrTest,
                             public ::testing::WithParamInterface<FixedSizeCase> {};

TEST_P(H265DecFixedSizeTest, RefusesPicturesLargerThanConfigured) {
  const FixedSizeCase& c = GetParam();
  const std::vector<uint8_t> stream = LoadFixture(c.file);
  const auto expected = reference::DecodeStream(stream);
  CodecPtr codec = NewFixedSizeCodec(c.configuredWidth, c.configuredHeight);
  Recorder recorder(codec.get(), true);
  // Here the header option is switched on after Open, unlike in the still tests. The fixed buffer
  // has 64 bytes to spare for the zone whether or not the option was on at Open.
  ASSERT_EQ(Set(codec.get(), CTRL_SET_HEADER, 1), 1);
  EXPECT_EQ(Decode(codec.get(), stream), c.delivered ? 1 : 0);
  ASSERT_EQ(recorder.deliveries.size(), c.delivered ? 1u : 0u);
  // The flag is updated before the size check can refuse the picture, while width and height
  // change only with a delivery. After a refusal the flag and the sizes therefore need not
  // describe the same picture.
  EXPECT_EQ(Read(codec.get(), CTRL_GET_IS444), c.is444) << "reflects the picture either way";
  if (c.delivered) {
    EXPECT_TRUE(recorder.deliveries[0].planes == PackedPlanes(expected[0]));
  } else {
    // Still 0 although a width was configured: this id reports the size of the last delivered
    // picture, not the setting made through CTRL_SET_WIDTH.
    EXPECT_EQ(Read(codec.get(), CTRL_GET_WIDTH), 0) << "refused pictures leave the last size";
    EXPECT_EQ(Read(codec.get(), CTRL_GET_HEIGHT), 0);
  }
}

// Names such as still_420_102x76_configured_100x75.
std::string FixedSizeName(const ::testing::TestParamInfo<FixedSizeCase>& info) {
  std::string name = info.param.file;
  name = name.substr(0, name.find('.'));
  return name + "_configured_" + std::to_string(info.param.configuredWidth) + "x" +
         std::to_string(info.param.configuredHeight);
}

INSTANTIATE_TEST_SUITE_P(Sizes, H265DecFixedSizeTest, ::testing::ValuesIn(kFixedSizeCases),
                         FixedSizeName);

TEST_F(H265DecTest, FixedBufferIsAllocatedAtOpenAndKeepsItsAddress) {
  // Configured 128 x 96: Open allocates 3 x 97 x 128 + 64 bytes. A 102 x 76 picture, then a
  // larger 128 x 96 one, both come in that buffer.
  const std::vector<uint8_t> small = LoadFixture("still_420_102x76.hevc");
  const std::vector<uint8_t> large = LoadFixture("crop_lt_420_128x96.hevc");
  // 3 x 97 x 128 + 64 = 37312 bytes, enough for the larger picture's 18432. Equal addresses in the
  // two deliveries show that the buffer was not allocated again in between.
  CodecPtr codec = NewFixedSizeCodec(128, 96);
  Recorder recorder(codec.get());
  ASSERT_EQ(Decode(codec.get(), small), 1);
  ASSERT_EQ(Decode(codec.get(), large), 1);
  ASSERT_EQ(recorder.deliveries.size(), 2u);
  EXPECT_EQ(recorder.deliveries[1].buffer, recorder.deliveries[0].buffer);
  EXPECT_TRUE(recorder.deliveries[1].planes == PackedPlanes(reference::DecodeStream(large)[0]));
}

// The configured size raised after Open to 3840 x 2160: the size check then allows more than
// the buffer that Open allocated, which never grows.
TEST_F(H265DecTest, SizeRaisedAfterOpenCannotOutgrowTheFixedBuffer) {
  // Two limits stand behind the size check, and each case reaches one of them. For 8 x 144 the
  // buffer has 3544 bytes, while libavcodec may take 71 x 144 = 10224 pixels, so the picture of
  // 7752 is decoded and then refused silently. For 16 x 16 the limit is 79 x 16 = 1264 pixels, so
  // libavcodec itself refuses and the message is printed.
  const struct {
    const char* file;
    int32_t openWidth, openHeight;
    const char* stderrText;
  } cases[] = {
      // 3 x 145 x 8 + 64 bytes, less than the 11,628 of a 102 x 76 picture, which libavcodec
      // may still allocate ((8 + 63) x 144 pixels): the delivery refuses it.
      {"still_420_102x76.hevc", 8, 144, ""},
#if VELLUM_LEAN_LIBAVCODEC
      // libavcodec may allocate (16 + 63) x 16 pixels: a 3840 x 2160 picture fails there,
      // before any picture memory is taken for it. (The system's libavcodec logs the refusal
      // on a context of its own, which the handle cannot silence.)
      {"flat_420_3840x2160.hevc", 16, 16, test::kDecodeErrorMessage},
#endif
  };
  std::string printed;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::vector<uint8_t> stream = LoadFixture(c.file);
    CodecPtr codec = NewFixedSizeCodec(c.openWidth, c.openHeight);
    Recorder recorder(codec.get());
    // Raised only now, after Open, so that W8 x H8 = 8294400 lets both pictures through the size
    // check while the buffer keeps its first size.
    ASSERT_EQ(Set(codec.get(), CTRL_SET_WIDTH, 3840), 1);
    ASSERT_EQ(Set(codec.get(), CTRL_SET_HEIGHT, 2160), 1);
    EXPECT_EQ(Decode(codec.get(), stream), 0);
    EXPECT_TRUE(recorder.deliveries.empty());
    // One capture covers the whole test, so the texts expected from the cases are joined in the
    // order they run.
    printed += c.stderrText;
  }
  expectedStderr = printed;
}

struct OpenSizeCase {
  int32_t configuredWidth;
  int32_t configuredHeight;
  int32_t result;
};

void PrintTo(const OpenSizeCase& c, std::ostream* os) {
  *os << c.configuredWidth << "x" << c.configuredHeight;
}

// The first case is the largest accepted side: 65528 is a multiple of 8 and stays below 65535,
// while 65529 rounds up to 65536. For 65528 x 65528 each side passes alone, but 3 x 65529 x 65528
// is about 12.9 billion, above the 4294967296 values of 32 bits.
const OpenSizeCase kOpenSizeCases[] = {
    {65528, 8, 1},  // W8 = 65528; 3 x 9 x 65528 bytes
    {65529, 8, 0},  // W8 = 65536 > 65535
    {65536, 8, 0},     {8, 65536, 0},
    {65528, 65528, 0},  // 3 x 65529 x 65528 does not fit in 32 bits
    {16, -20, 0},       // H8 = -8: negative size
    {INT32_MAX, 8, 0},  // no overflow in the rounding
    {8, INT32_MIN, 0},
};

class H265DecOpenSizeTest : public test::QuietStderrTest,
                            public ::testing::WithParamInterface<OpenSizeCase> {};

TEST_P(H265DecOpenSizeTest, OpenChecksFixedBufferSize) {
  const OpenSizeCase& c = GetParam();
  CodecPtr codec = NewCodec();
  ASSERT_EQ(Set(codec.get(), CTRL_SET_FIXED_SIZE, 1), 1);
  ASSERT_EQ(Set(codec.get(), CTRL_SET_WIDTH, c.configuredWidth), 1);
  ASSERT_EQ(Set(codec.get(), CTRL_SET_HEIGHT, c.configuredHeight), 1);
  EXPECT_EQ(codec->Open(NominalParams(), 0), c.result);
  // Close reports whether the decoder was open, so it must repeat the result of Open. It also
  // leaves both kinds of case closed for the last step.
  EXPECT_EQ(codec->Close(), c.result) << "a failed Open leaves the decoder closed";
  // Still usable afterwards.
  ASSERT_EQ(Set(codec.get(), CTRL_SET_FIXED_SIZE, 0), 1);
  // The refused sizes are still configured. With the fixed-size option off they no longer decide
  // the buffer, so Open succeeds.
  EXPECT_EQ(codec->Open(NominalParams(), 0), 1);
}

// Names such as configured_65528x8, with "minus" for a negative size.
std::string OpenSizeName(const ::testing::TestParamInfo<OpenSizeCase>& info) {
  const auto side = [](int32_t v) {
    // Widened before negating, because the negative of INT32_MIN does not fit in 32 bits; as 64
    // bits it gives minus2147483648. The word replaces the sign, which gtest does not allow in a
    // name.
    return v < 0 ? "minus" + std::to_string(-static_cast<int64_t>(v)) : std::to_string(v);
  };
  return "configured_" + side(info.param.configuredWidth) + "x" + side(info.param.configuredHeight);
}

INSTANTIATE_TEST_SUITE_P(Sizes, H265DecOpenSizeTest, ::testing::ValuesIn(kOpenSizeCases),
                         OpenSizeName);

TEST_F(H265DecTest, UnsupportedStreamsFail) {
  CodecPtr codec = NewCodec();
  ASSERT_EQ(codec->Open(NominalParams(), 0), 1);
  Recorder recorder(codec.get());
  // 4:2:2 decodes but has no buffer layout: a failed delivery, no message.
  EXPECT_EQ(Decode(codec.get(), LoadFixture("still_422_64x48.hevc")), 0);
  // 10-bit is refused by the decoder handle, with its message.
  EXPECT_EQ(Decode(codec.get(), LoadFixture("still_420_10bit_64x48.hevc")), 0);
  // Neither rejected stream may reach the callback, though they fail at different points: the
  // 4:2:2 picture after decoding, the 10-bit one in the handle. Only the second prints, hence the
  // single message expected at the end.
  EXPECT_TRUE(recorder.deliveries.empty());
  EXPECT_EQ(Read(codec.get(), CTRL_GET_IS444), 0);
  // The decoder stays usable.
  EXPECT_EQ(Decode(codec.get(), LoadFixture("still_444_64x64.hevc")), 1);
  EXPECT_EQ(recorder.deliveries.size(), 1u);
  expectedStderr = test::kDecodeErrorMessage;
}

TEST_F(H265DecTest, RejectedAccessUnitPrintsOneMessage) {
  // The same P picture twice: libavcodec rejects the second (duplicate picture order count).
  const auto units = reference::SplitAccessUnits(LoadFixture("ponly_10f_160x120.hevc"));
  ASSERT_GE(units.size(), 3u);
  CodecPtr codec = NewCodec();
  ASSERT_EQ(codec->Open(NominalParams(), 0), 1);
  Recorder recorder(codec.get());
  ASSERT_EQ(Decode(codec.get(), units[0]), 1);
  ASSERT_EQ(Decode(codec.get(), units[1]), 1);
  EXPECT_EQ(Decode(codec.get(), units[1]), 0);
  EXPECT_EQ(recorder.deliveries.size(), 2u);
  // The rejected repeat must not disturb the reference pictures, since the next P picture is
  // decoded on top of them. The third access unit therefore follows without reopening or sending
  // the first one again.
  EXPECT_EQ(Decode(codec.get(), units[2]), 1) << "usable after the error";
  expectedStderr = test::kDecodeErrorMessage;
}

TEST_F(H265DecTest, DecodeArgumentChecks) {
  // A four-byte start code followed by the beginning of a VPS (0x40 >> 1 = 32). Passing a size of
  // 4 hands over the start code alone.
  const uint8_t bytes[8] = {0, 0, 0, 1, 0x40, 0x01, 0x0C, 0x01};
  CodecPtr codec = NewCodec();
  // Valid arguments on a closed decoder, so only the closed state can be the cause of the 0. The
  // later calls are made on an open one, for the same reason.
  EXPECT_EQ(codec->Decode(bytes, 8, 0, 0), 0) << "closed";
  ASSERT_EQ(codec->Open(NominalParams(), 0), 1);
  EXPECT_EQ(codec->Decode(nullptr, 8, 0, 0), 0);
  EXPECT_EQ(codec->Decode(bytes, 3, 0, 0), 0);
  EXPECT_EQ(codec->Decode(bytes, -1, 0, 0), 0);
  EXPECT_EQ(codec->Decode(bytes, 4, 0, 0), 1) << "exactly 4 bytes: nothing to decode";
}

TEST_F(H265DecTest, CloseReportsWhetherItWasOpen) {
  CodecPtr codec = NewCodec();
  EXPECT_EQ(codec->Close(), 0);
  ASSERT_EQ(codec->Open(NominalParams(), 0), 1);
  ASSERT_EQ(codec->Open(NominalParams(), 0), 1) << "reopening an open decoder";
  // Opens do not nest: after two of them one Close is enough, and the next Close finds nothing
  // open.
  EXPECT_EQ(codec->Close(), 1);
  EXPECT_EQ(codec->Close(), 0);
}

TEST_F(H265DecTest, CodecTypeIs12OpenOrClosed) {
  CodecPtr codec = NewCodec();
  int32_t type = 0;
  EXPECT_EQ(codec->GetCodecType(&type), 1);
  EXPECT_EQ(type, 12);
  ASSERT_EQ(codec->Open(NominalParams(), 0), 1);
  // Cleared so that the second check cannot pass on the value left by the first call.
  type = 0;
  EXPECT_EQ(codec->GetCodecType(&type), 1);
  EXPECT_EQ(type, 12);
}

TEST_F(H265DecTest, UnacceptedControlIdsChangeNothing) {
  CodecPtr codec = NewCodec();
  // The codec is not opened here, so the ids are refused by their number alone. Checking the value
  // as well matters because a result of 0 can also come from an id that did write, as 43 does
  // below.
  for (int32_t id : {17, 0, -1, 14, 27, 38, 41, 42, 45, 1000}) {
    int32_t value = 0x5A5A;
    EXPECT_EQ(codec->Control(id, &value, 0), 0) << "id " << id;
    EXPECT_EQ(value, 0x5A5A) << "id " << id;
  }
  int32_t value = 0x5A5A;
  EXPECT_EQ(codec->Control(CTRL_GET_IS444, &value, 0), 0) << "43 writes the flag, reports 0";
  EXPECT_EQ(value, 0);
  // A null value pointer is reported as 0 both for an id that writes and for one that reads.
  // CTRL_DRAIN and CTRL_SKIP_LOOP_FILTER, by contrast, are called with null as a matter of course.
  EXPECT_EQ(codec->Control(CTRL_GET_WIDTH, nullptr, 0), 0) << "no value to write to";
  EXPECT_EQ(codec->Control(CTRL_SET_HEADER, nullptr, 0), 0);
}

TEST_F(H265DecTest, Control43ReportsLast444Picture) {
  CodecPtr codec = NewCodec();
  ASSERT_EQ(codec->Open(NominalParams(), 0), 1);
  ASSERT_EQ(Decode(codec.get(), LoadFixture("still_444_64x64.hevc")), 1);
  int32_t value = 0;
  EXPECT_EQ(codec->Control(CTRL_GET_IS444, &value, 0), 0);
  // Starts from 0 above, so the 1 must have come from Control even though it reported 0.
  EXPECT_EQ(value, 1);
  ASSERT_EQ(codec->Close(), 1);
  EXPECT_EQ(Read(codec.get(), CTRL_GET_IS444), 1) << "survives Close";
  // Width outlives Close like the flag, so a value read here does not tell whether the decoder is
  // open.
  EXPECT_EQ(Read(codec.get(), CTRL_GET_WIDTH), 64);
}

struct ScoreCase {
  const char* name;
  platform::ProcessorFacts facts;
  int32_t cpuLevel;
};

void PrintTo(const ScoreCase& c, std::ostream* os) {
  *os << c.name;
}

// Facts for each performance class, from the processor-override hook's own table.
const ScoreCase kScoreCases[] = {
    {"Class100", {.cpuidAvailable = false}, 4},
    {"Class200", {.clockMhz = 1600}, 6},
    {"Class500", {.clockMhz = 1875, .logicalProcessors = 2}, 6},
    {"Class1000", {.clockMhz = 3000, .logicalProcessors = 2}, 6},
    {"Class5000", {.clockMhz = 3675, .logicalProcessors = 2}, 6},
};

class H265DecDefaultParamsTest : public test::QuietStderrTest,
                                 public ::testing::WithParamInterface<ScoreCase> {};

TEST_P(H265DecDefaultParamsTest, CpuLevelFollowsPerformanceClass) {
  // Declared before the codec, so the made-up processor facts are in force when it is created and
  // when the defaults are worked out.
  platform::ScopedProcessorOverride facts(GetParam().facts);
  CodecPtr codec = NewCodec();
  DefaultParams params;
  // Filled with a pattern first, so that a field left unwritten cannot pass for a set one. This
  // matters most for `zero`, which a cleared struct would satisfy without any write.
  std::memset(&params, 0x5A, sizeof(params));
  DefaultParams* out = &params;
  ASSERT_EQ(codec->GetDefaultParams(&out, 0), 1);
  EXPECT_EQ(params.width, 1280);
  EXPECT_EQ(params.height, 720);
  EXPECT_EQ(params.clockRate, 90000);
  EXPECT_EQ(params.frameRate, 15);
  EXPECT_EQ(params.zero, 0);
  // Only the class without CPUID gets level 4; the other four share 6, whatever their clock or
  // processor count.
  EXPECT_EQ(params.cpuLevel, GetParam().cpuLevel);
}

INSTANTIATE_TEST_SUITE_P(Classes, H265DecDefaultParamsTest, ::testing::ValuesIn(kScoreCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vellum
