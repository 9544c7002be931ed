// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The frame step under each walk's policy: one table of record layouts with
// what the locate, the delay walk, the additional-info walk and the image
// decode's feed make of each.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "container/byte_reader.h"
#include "container/next_frame.h"

namespace vellum::test {
namespace {

using Bytes = std::vector<uint8_t>;

// A FrameRecord: tag, payloadOffset, payloadSize, then `rest` (delay and
// payload bytes, as many as the case puts in the data).
Bytes Record(uint8_t payloadOffset, uint32_t payloadSize, const Bytes& rest) {
  Bytes b{0xE0, 0xFF, payloadOffset};
  for (int shift = 0; shift < 32; shift += 8)
    b.push_back(static_cast<uint8_t>(payloadSize >> shift));
  for (uint8_t byte : rest) b.push_back(byte);
  return b;
}

Bytes Cat(Bytes a, const Bytes& b) {
  for (uint8_t byte : b) a.push_back(byte);
  return a;
}

struct PolicyCase {
  std::string name;
  int32_t imageType;
  Bytes data;
  // Results under the locate, delay, info and feed policies.
  ResultCode locate, delay, info, feed;
  ResultCode feedAlpha;  // alphaResult under the feed policy
};

std::vector<PolicyCase> Cases() {
  const Bytes good = Record(7, 3, {1, 2, 3});
  const Bytes goodAnimated = Record(9, 2, {0x34, 0x12, 5, 6});
  return {
      {"WholeStillFrame", 0, good, OK, OK, OK, OK, OK},
      {"WholeAnimatedFrame", 3, goodAnimated, OK, OK, OK, OK, OK},
      {"EmptyPayload", 0, Record(7, 0, {}), ERR_CORRUPT, OK, OK, OK, OK},
      {"PayloadSizeFrom2To31", 0, Record(7, 0x80000000u, {1}), ERR_CORRUPT, ERR_SHORT_DATA,
       ERR_CORRUPT, ERR_CORRUPT, OK},
      {"RecordShorterThanItsHead", 0, Cat(Record(2, 1, {}), good), OK, OK, ERR_CORRUPT, OK, OK},
      {"RecordEndsPastTheData", 0, Record(7, 10, {1, 2, 3}), ERR_SHORT_DATA, ERR_SHORT_DATA,
       ERR_SHORT_DATA, OK, OK},
      {"InfoRecordOfLengthZero", 0, Cat({0x00, 0x01, 0x00, 0x00}, good), ERR_CORRUPT, ERR_CORRUPT,
       OK, OK, OK},
      {"InfoRecordEndsPastTheData",
       0,
       {0x00, 0x01, 0x20, 0x00, 1, 2},
       ERR_SHORT_DATA,
       ERR_SHORT_DATA,
       ERR_SHORT_DATA,
       ERR_SHORT_DATA,
       OK},
      {"AnimatedRecordWithoutItsDelayBytes", 3, Record(7, 0, {}), ERR_SHORT_DATA, ERR_SHORT_DATA,
       OK, OK, OK},
      {"AlphaRecordMissing", 1, good, ERR_SHORT_DATA, ERR_SHORT_DATA, ERR_SHORT_DATA, OK,
       ERR_CORRUPT},
      {"AlphaRecordWithHugePayload", 1, Cat(good, Record(7, 0x80000000u, {})), ERR_CORRUPT,
       ERR_SHORT_DATA, ERR_CORRUPT, OK, ERR_CORRUPT},
      {"ColourAndAlphaRecords", 4, Cat(goodAnimated, good), OK, OK, OK, OK, OK},
  };
}

class FramePolicyTest : public ::testing::TestWithParam<PolicyCase> {};

template <const FramePolicy& kPolicy>
ResultCode Step(const PolicyCase& c, FrameStep* step, int64_t* pos) {
  FrameCursor cursor{};
  cursor.imageType = c.imageType;
  cursor.hasAlpha = (c.imageType == 1 || c.imageType == 4) ? c.imageType : 0;
  ByteReader r(c.data.data(), static_cast<int64_t>(c.data.size()));
  *pos = 0;
  return NextFrame<kPolicy>(cursor, r, pos, step);
}

TEST_P(FramePolicyTest, EachWalkJudgesTheFrameByItsOwnRules) {
  const PolicyCase& c = GetParam();
  FrameStep step;
  int64_t pos = 0;
  EXPECT_EQ(Step<kLocatePolicy>(c, &step, &pos), c.locate) << "locate";
  EXPECT_EQ(Step<kDelayPolicy>(c, &step, &pos), c.delay) << "delay walk";
  EXPECT_EQ(Step<kInfoPolicy>(c, &step, &pos), c.info) << "additional-info walk";
  EXPECT_EQ(Step<kFeedPolicy>(c, &step, &pos), c.feed) << "feed";
  if (c.feed == OK) {
    EXPECT_EQ(step.alphaResult, c.feedAlpha) << "feed, alpha record";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, FramePolicyTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

TEST(FrameStepTest, ReturnsBothRecordsTheDelayAndThePositionAfterTheFrame) {
  // An InfoRecord, then an animated frame with an alpha plane.
  const Bytes data =
      Cat(Cat({0x00, 0x01, 0x02, 0x00, 9, 9}, Record(9, 2, {0x34, 0x12, 5, 6})), Record(7, 1, {7}));
  FrameCursor cursor{};
  cursor.imageType = 4;
  cursor.hasAlpha = 4;
  const auto check = [&](auto step, uint16_t delay, const char* walk) {
    SCOPED_TRACE(walk);
    ByteReader r(data.data(), static_cast<int64_t>(data.size()));
    int64_t pos = 0;
    FrameStep got;
    ASSERT_EQ(step(cursor, r, &pos, &got), OK);
    EXPECT_EQ(pos, static_cast<int64_t>(data.size()));
    EXPECT_EQ(got.colour.at, 6);
    EXPECT_EQ(got.colour.payload, data.data() + 6 + 9);
    EXPECT_EQ(got.colour.payloadSize, 2u);
    EXPECT_EQ(got.alpha.at, 6 + 11);
    EXPECT_EQ(got.alpha.payload, data.data() + 6 + 11 + 7);
    EXPECT_EQ(got.alpha.payloadSize, 1u);
    EXPECT_EQ(got.delay, delay);
  };
  // The locate checks the delay's bytes but has no use for the value.
  check(NextFrame<kLocatePolicy>, 0, "locate");
  check(NextFrame<kDelayPolicy>, 0x1234, "delay walk");
  check(NextFrame<kFeedPolicy>, 0x1234, "feed");
}

TEST(FrameStepTest, AFaultLeavesThePositionAtTheFrameAfterTheInfoRecords) {
  const Bytes data = Cat({0x00, 0x01, 0x02, 0x00, 9, 9}, Record(7, 5, {1}));
  FrameCursor cursor{};
  ByteReader r(data.data(), static_cast<int64_t>(data.size()));
  int64_t pos = 0;
  FrameStep step;
  EXPECT_EQ(NextFrame<kLocatePolicy>(cursor, r, &pos, &step), ERR_SHORT_DATA);
  EXPECT_EQ(pos, 6);
}

// The count of records fed only grows; past INT32_MAX it goes on even and
// positive, so the colour/alpha rule and "something was fed" still hold.
TEST(FrameCursorTest, RecordsFedGoesOnPastInt32MaxWithItsParity) {
  FrameCursor cursor{};
  cursor.hasAlpha = 1;
  cursor.recordsFed = INT32_MAX - 1;
  CountRecordFed(&cursor);  // a colour record
  EXPECT_EQ(cursor.recordsFed, INT32_MAX);
  EXPECT_TRUE(AlphaRecordPending(cursor));
  CountRecordFed(&cursor);  // its alpha record
  EXPECT_EQ(cursor.recordsFed, 2);
  EXPECT_FALSE(AlphaRecordPending(cursor));
  cursor.recordsFed = INT32_MAX;
  CloseFrameCount(&cursor);
  EXPECT_EQ(cursor.recordsFed, 2);
  cursor.hasAlpha = 0;
  cursor.recordsFed = 3;
  EXPECT_FALSE(AlphaRecordPending(cursor)) << "no alpha plane, no alpha record";
}

}  // namespace
}  // namespace vellum::test
