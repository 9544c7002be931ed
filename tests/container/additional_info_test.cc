// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The additional-info walk: which record it finds, where infoData points,
// and its failures.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "container/additional_info.h"
#include "reader_test_util.h"

namespace vellum::test {
namespace {

// Still: 21 info 0x0200 (body at 25, 2 bytes) .. 27, frame .. 41,
// info 0x0100 (body at 45, 3 bytes) .. 48.
ByteVector InfoFile() {
  return ContainerWriter()
      .Header(HeaderFacts::Still(16, 16))
      .Info(0x0200, {9, 9})
      .Frame(Payload(5))
      .Info(0x0100, {1, 2, 3})
      .Bytes();
}

// Puts the given record at offset 21, right behind the header, with a matching 0x0100 record after
// it. A walk that stepped over the first record could reach that match, so an error shows that the
// record itself ended the walk.
ByteVector StillThen(const FrameFacts& record) {
  return ContainerWriter()
      .Header(HeaderFacts::Still(16, 16))
      .Record(record)
      .Info(0x0100, {1, 2, 3})
      .Bytes();
}

// Both markers are negative, so neither can be mistaken for an offset into the data.
constexpr int64_t kNull = -1;       // infoData set to null
constexpr int64_t kUntouched = -2;  // infoData and infoSize not written

struct InfoCase {
  std::string name;
  ByteVector file;
  // Wider than the 16-bit tag stored in a record: 0x00010100 must fail to match 0x0100, which a
  // comparison of the low half alone would accept.
  uint32_t tag;
  ResultCode rc;
  int64_t bodyAt;  // offset of *infoData in the data, or kNull / kUntouched
  // The default is the value the test passes in, so a case that leaves it out expects infoSize to
  // stay as it was.
  int32_t infoSize = S;
  std::optional<size_t> cut{};
  bool nullData = false;
  friend void PrintTo(const InfoCase& c, std::ostream* os) { *os << c.name; }
};

// Offsets add up from the 21-byte header, 4 bytes per info head and 9 per frame head. For the
// animation: 25 after the 4-byte animation block, 25 + 9 + 4 = 38 after the first frame, body at
// 42. The cuts in InfoFile fall inside records: 40 is one byte short of the frame's end at 41, 31
// leaves 4 bytes of its head, 47 is one byte short of the last body's end at 48.
// FrameRecordShorterThan7 gives 3 + 2 = 5.
std::vector<InfoCase> InfoCases() {
  return {
      {"AfterTheLastFrame", InfoFile(), 0x0100, OK, 45, 3},
      {"BeforeTheFrames", InfoFile(), 0x0200, OK, 25, 2},
      {"BetweenFramesOfAnAnimation",
       ContainerWriter()
           .Header(HeaderFacts::Animated(16, 16, 2))
           .Frame(Payload(4), 100)
           .Info(0x0100, {1, 2, 3})
           .Frame(Payload(2), 200)
           .Bytes(),
       0x0100, OK, 42, 3},
      {"MatchWithLengthZeroAtTheEnd",
       ContainerWriter()
           .Header(HeaderFacts::Still(16, 16))
           .Frame(Payload(5))
           .Info(0x0100, {})
           .Bytes(),
       0x0100, OK, 39, 0},
      // Each frame of an alpha image is two records; the alpha record's tag is
      // not compared.
      {"AlphaRecordsAreSkippedInPairs",
       ContainerWriter()
           .Header(HeaderFacts::Still(16, 16, kFlagAlpha))
           .Frame(Payload(4))
           .Record({.payload = Payload(3), .tag = 0x0100})
           .Info(0x0100, {5, 6})
           .Bytes(),
       0x0100, OK, 50, 2},

      {"TagNotPresent", InfoFile(), 0x0300, ERR_INVALID, kUntouched},
      {"UpperTagBitsMustMatch", InfoFile(), 0x00010100, ERR_INVALID, kUntouched},
      {"FewerThan4BytesLeft", ContainerWriter("").Raw(InfoFile()).Raw({1, 2, 3}).Bytes(), 0x0300,
       ERR_INVALID, kUntouched},
      {"InfoLengthZeroBeforeTheMatch",
       ContainerWriter()
           .Header(HeaderFacts::Still(16, 16))
           .InfoWithLength(0x0200, 0, {})
           .Info(0x0100, {1, 2, 3})
           .Bytes(),
       0x0100, ERR_INVALID, kUntouched},

      {"NullData", InfoFile(), 0x0100, ERR_SHORT_DATA, kNull, S, std::nullopt, true},
      {"SixBytesAtBodyOffset", InfoFile(), 0x0200, ERR_SHORT_DATA, kNull, S, 27},
      {"FrameRecordRunsPastTheEnd", InfoFile(), 0x0100, ERR_SHORT_DATA, kUntouched, S, 40},
      {"FrameHeadCut", InfoFile(), 0x0100, ERR_SHORT_DATA, kUntouched, S, 31},
      {"MatchingRecordCut", InfoFile(), 0x0100, ERR_SHORT_DATA, kUntouched, S, 47},
      {"InfoRecordRunsPastTheEnd", InfoFile(), 0x0300, ERR_SHORT_DATA, kUntouched, S, 47},
      {"AlphaRecordMissing",
       ContainerWriter().Header(HeaderFacts::Still(16, 16, kFlagAlpha)).Frame(Payload(4)).Bytes(),
       0x0100, ERR_SHORT_DATA, kUntouched},
      // 21 + 9 + (2^31 - 1) wraps in 32 bits.
      {"FrameEndOverflows32Bits", StillThen({.payload = Payload(4), .payloadSize = 0x7FFFFFFFu}),
       0x0100, ERR_SHORT_DATA, kUntouched},

      {"FramePayloadSize2Pow31", StillThen({.payload = Payload(4), .payloadSize = 0x80000000u}),
       0x0100, ERR_CORRUPT, kUntouched},
      {"FrameRecordShorterThan7",
       StillThen({.delayField = false, .payloadOffset = 3, .payloadSize = 2}), 0x0100, ERR_CORRUPT,
       kUntouched},
  };
}

class AdditionalInfoTest : public ::testing::TestWithParam<InfoCase> {};

TEST_P(AdditionalInfoTest, ResultAndRecord) {
  const InfoCase& c = GetParam();
  // The context comes from the whole file even when the data is cut, so a failure in a cut case
  // comes from the walk and not from the context.
  const DecodeContext ctx = ContextFor(c.file);
  ExactBuffer buffer(c.file, c.cut.value_or(c.file.size()));
  // The size still comes from the real buffer, so the null pointer alone must cause the failure.
  const uint8_t* data = c.nullData ? nullptr : buffer.data();
  uint8_t marker = 0;
  // Starts at an address outside the buffer, which lets the checks tell an untouched pointer from
  // one set to null or into the data.
  uint8_t* infoData = &marker;
  int32_t infoSize = S;
  EXPECT_EQ(WalkAdditionalInfo(&ctx, data, buffer.size(), c.tag, &infoData, &infoSize), c.rc);
  if (c.bodyAt == kUntouched) {
    EXPECT_EQ(infoData, &marker);
  } else if (c.bodyAt == kNull) {
    EXPECT_EQ(infoData, nullptr);
  } else {
    EXPECT_EQ(infoData, buffer.data() + c.bodyAt);
  }
  EXPECT_EQ(infoSize, c.infoSize);
}

INSTANTIATE_TEST_SUITE_P(Cases, AdditionalInfoTest, ::testing::ValuesIn(InfoCases()),
                         [](const auto& info) { return info.param.name; });

TEST(AdditionalInfoWalkTest, InfoDataPointsIntoTheCallersBuffer) {
  const ByteVector file = InfoFile();
  const DecodeContext ctx = ContextFor(file);
  ExactBuffer buffer(file);
  uint8_t* infoData = nullptr;
  int32_t infoSize = 0;
  ASSERT_EQ(WalkAdditionalInfo(&ctx, buffer.data(), buffer.size(), 0x0100, &infoData, &infoSize),
            OK);
  ASSERT_EQ(infoSize, 3);
  EXPECT_EQ(ByteVector(infoData, infoData + infoSize), (ByteVector{1, 2, 3}));
  // Offset 46 is the second body byte, 45 + 1. Seeing the change through infoData shows that the
  // walk returns no copy, so the result is usable only while the caller's buffer lives.
  buffer.data()[46] = 0x77;
  EXPECT_EQ(infoData[1], 0x77);
}

}  // namespace
}  // namespace vellum::test
