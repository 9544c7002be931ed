// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The frame locate, its walk cache, and the delay-time walk.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "container/frame_walk.h"
#include "reader_test_util.h"

namespace vellum::test {
namespace {

// Animated, three frames, an InfoRecord between frames 0 and 1:
//   25 frame 0 (delay 100) .. 38, info .. 45, frame 1 (delay 200) .. 56,
//   frame 2 (delay 300) .. 68.
ByteVector Animated3() {
  return ContainerWriter()
      .Header(HeaderFacts::Animated(16, 16, 3))
      .Frame(Payload(4, 0xA0), 100)
      .Info(0x0100, {1, 2, 3})
      .Frame(Payload(2, 0xB0), 200)
      .Frame(Payload(3, 0xC0), 300)
      .Bytes();
}

// The same with the InfoRecord's length 0.
ByteVector Animated3ZeroInfo() {
  return ContainerWriter()
      .Header(HeaderFacts::Animated(16, 16, 3))
      .Frame(Payload(4, 0xA0), 100)
      .InfoWithLength(0x0100, 0, {1, 2, 3})
      .Frame(Payload(2, 0xB0), 200)
      .Frame(Payload(3, 0xC0), 300)
      .Bytes();
}

// Animated with alpha plane, two frames; the alpha records carry delays that
// must not be read and tags that must not be examined:
//   25 colour 0 (delay 7) .. 38, alpha 0 .. 50, colour 1 (delay 9) .. 61, alpha 1 .. 71.
ByteVector AnimatedAlpha2() {
  return ContainerWriter()
      .Header(HeaderFacts::Animated(16, 16, 2, kFlagAlpha))
      .Frame(Payload(4), 7)
      .Record({.payload = Payload(3), .delay = 55, .tag = 0x0000})
      .Frame(Payload(2), 9)
      .Record({.payload = Payload(1), .delay = 66, .tag = 0x0100})
      .Bytes();
}

// Still with alpha plane: 21 colour .. 34, alpha (tag 0x1234) .. 46.
ByteVector StillAlpha(std::optional<uint32_t> alphaPayloadSize = std::nullopt) {
  return ContainerWriter()
      .Header(HeaderFacts::Still(16, 16, kFlagAlpha))
      .Frame(Payload(4))
      .Record({.payload = Payload(3), .tag = 0x1234, .payloadSize = alphaPayloadSize})
      .Bytes();
}

// Still, flagsLow `frames`, that many one-byte frames of 10 bytes from 21.
ByteVector StillFrames(uint32_t flagsLow, int frames) {
  HeaderFacts facts = HeaderFacts::Still(16, 16);
  facts.flags = flagsLow;
  ContainerWriter writer;
  writer.Header(facts);
  for (int i = 0; i < frames; ++i) writer.Frame({static_cast<uint8_t>(i)});
  return writer.Bytes();
}

ByteVector StillWithRecord(const FrameFacts& record) {
  return ContainerWriter().Header(HeaderFacts::Still(16, 16)).Record(record).Bytes();
}

// A record of 8 bytes (no delay field) ending the data after `before`.
ByteVector EndsInEightByteRecord(const HeaderFacts& header, int before) {
  ContainerWriter writer;
  writer.Header(header);
  for (int i = 0; i < before; ++i) writer.Frame(Payload(2), 5);
  return writer.Record({.payload = {0xAA}, .delayField = false}).Bytes();
}

struct LocateCase {
  std::string name;
  ByteVector file;  // the context comes from this file's header
  int32_t frameIndex;
  ResultCode rc;
  std::optional<size_t> cut{};  // the data given: the file's first `cut` bytes
  bool nullData = false;
  std::optional<int32_t> size{};
  friend void PrintTo(const LocateCase& c, std::ostream* os) { *os << c.name; }
};

std::vector<LocateCase> LocateCases() {
  return {
      // Range.
      {"StillFrame0", StillFrames(1, 1), 0, OK},
      {"StillFrame1", StillFrames(1, 2), 1, ERR_INVALID},
      {"StillFlagsLow0", StillFrames(0, 1), 0, ERR_INVALID},
      {"StillFlagsLow3Frame2", StillFrames(3, 3), 2, OK},
      {"StillFlagsLow3Frame3", StillFrames(3, 4), 3, ERR_INVALID},
      {"StillNegativeIndex", StillFrames(1, 1), -1, ERR_INVALID},
      {"AnimatedFrame2", Animated3(), 2, OK},
      {"AnimatedFrame3", Animated3(), 3, ERR_INVALID},
      {"AnimatedNegativeIndex", Animated3(), -1, ERR_INVALID},
      {"AnimatedMinIndex", Animated3(), INT32_MIN, ERR_INVALID},

      // Short data.
      {"NullData", Animated3(), 0, ERR_SHORT_DATA, std::nullopt, true},
      {"NegativeSize", Animated3(), 0, ERR_SHORT_DATA, std::nullopt, false, -5},
      {"SixBytesAtBodyOffset", StillFrames(1, 1), 0, ERR_SHORT_DATA, 27},
      {"SevenBytesAtBodyOffset", StillFrames(1, 1), 0, ERR_SHORT_DATA, 28},
      {"CutInsideFrame1PayloadFrame0", Animated3(), 0, OK, 55},
      {"CutInsideFrame1PayloadFrame1", Animated3(), 1, ERR_SHORT_DATA, 55},
      {"CutAtEndOfFrame0", Animated3(), 1, ERR_SHORT_DATA, 38},
      {"CutInsideTag", Animated3(), 1, ERR_SHORT_DATA, 39},
      {"CutInsideInfoHead", Animated3(), 1, ERR_SHORT_DATA, 41},
      {"CutInsideInfoBody", Animated3(), 1, ERR_SHORT_DATA, 44},
      {"CutInsideFrameHead", Animated3(), 1, ERR_SHORT_DATA, 50},
      // 21 + 9 + (2^31 - 1) wraps in 32 bits.
      {"PayloadEndOverflows32Bits",
       StillWithRecord({.payload = Payload(4), .payloadSize = 0x7FFFFFFFu}), 0, ERR_SHORT_DATA},
      // The 9th byte of an animated frame's record holds its delay.
      {"AnimatedRecordWithoutDelayBytes",
       EndsInEightByteRecord(HeaderFacts::Animated(16, 16, 2), 1), 1, ERR_SHORT_DATA},
      {"StillRecordWithoutDelayBytes", EndsInEightByteRecord(HeaderFacts::Still(16, 16), 0), 0, OK},

      // Malformed records.
      {"InfoLengthZeroBeforeFrame1", Animated3ZeroInfo(), 1, ERR_CORRUPT},
      {"InfoLengthZeroAfterFrame0", Animated3ZeroInfo(), 0, OK},
      {"PayloadSizeZero", StillWithRecord({}), 0, ERR_CORRUPT},
      {"PayloadSize2Pow31", StillWithRecord({.payload = Payload(4), .payloadSize = 0x80000000u}), 0,
       ERR_CORRUPT},

      // Two records per frame with an alpha plane.
      {"StillAlphaFrame0", StillAlpha(), 0, OK},
      {"StillAlphaRecordMissing", StillAlpha(), 0, ERR_SHORT_DATA, 34},
      {"StillAlphaRecordCut", StillAlpha(), 0, ERR_SHORT_DATA, 45},
      {"StillAlphaPayloadSizeZero", StillAlpha(0), 0, ERR_CORRUPT},
      {"StillAlphaPayloadSize2Pow31", StillAlpha(0x80000000u), 0, ERR_CORRUPT},
      {"AnimatedAlphaFrame1", AnimatedAlpha2(), 1, OK},
      {"AnimatedAlphaFrame1WithoutItsAlphaRecord", AnimatedAlpha2(), 1, ERR_SHORT_DATA, 61},
  };
}

class LocateFrameTest : public ::testing::TestWithParam<LocateCase> {};

TEST_P(LocateFrameTest, Result) {
  const LocateCase& c = GetParam();
  DecodeContext ctx = ContextFor(c.file);
  ExactBuffer buffer(c.file, c.cut.value_or(c.file.size()));
  const uint8_t* data = c.nullData ? nullptr : buffer.data();
  EXPECT_EQ(LocateFrame(&ctx, data, c.size.value_or(buffer.size()), c.frameIndex), c.rc);
}

INSTANTIATE_TEST_SUITE_P(Cases, LocateFrameTest, ::testing::ValuesIn(LocateCases()),
                         [](const auto& info) { return info.param.name; });

TEST(LocateFrameCacheTest, LocateMovesTheCacheOnlyByTheReset) {
  const ByteVector file = Animated3();
  DecodeContext ctx = ContextFor(file);
  ExactBuffer full(file);
  ExactBuffer cut(file, 55);

  EXPECT_EQ(LocateFrame(&ctx, full.data(), full.size(), 2), OK);
  EXPECT_EQ(LocateFrame(&ctx, cut.data(), cut.size(), 2), ERR_SHORT_DATA);
  EXPECT_EQ(ctx.walkPos, 25);
  EXPECT_EQ(ctx.walkIndex, 0);

  // As the driver leaves it after frame 1: frame 2 starts at 56.
  ctx.walkPos = 56;
  ctx.walkIndex = 2;
  EXPECT_EQ(LocateFrame(&ctx, full.data(), full.size(), 2), OK);
  EXPECT_EQ(ctx.walkPos, 56);
  EXPECT_EQ(ctx.walkIndex, 2);

  // An earlier frame resets the cache even when the data then falls short.
  ExactBuffer shortData(file, 30);
  EXPECT_EQ(LocateFrame(&ctx, shortData.data(), shortData.size(), 1), ERR_SHORT_DATA);
  EXPECT_EQ(ctx.walkPos, 25);
  EXPECT_EQ(ctx.walkIndex, 0);
}

TEST(LocateFrameCacheTest, WalkStartsAtTheCacheAndRestartsFromTheFirstFrame) {
  ByteVector file = Animated3();
  // Frame 0 made unreadable: an InfoRecord head with length 0 over its tag.
  file[25] = 0x00;
  file[26] = 0x01;
  file[27] = 0x00;
  file[28] = 0x00;
  ExactBuffer buffer(file);
  DecodeContext ctx = ContextFor(file);
  ctx.walkPos = 56;
  ctx.walkIndex = 2;
  EXPECT_EQ(LocateFrame(&ctx, buffer.data(), buffer.size(), 2), OK);
  EXPECT_EQ(LocateFrame(&ctx, buffer.data(), buffer.size(), 1), ERR_CORRUPT);
  EXPECT_EQ(ctx.walkPos, 25);
  EXPECT_EQ(ctx.walkIndex, 0);
}

TEST(LocateFrameCacheTest, FrameCompletesAsBytesArrive) {
  const ByteVector file = Animated3();
  DecodeContext ctx = ContextFor(file);
  ExactBuffer partial(file, 55);
  EXPECT_EQ(LocateFrame(&ctx, partial.data(), partial.size(), 0), OK);
  EXPECT_EQ(LocateFrame(&ctx, partial.data(), partial.size(), 1), ERR_SHORT_DATA);
  ExactBuffer more(file, 56);
  EXPECT_EQ(LocateFrame(&ctx, more.data(), more.size(), 1), OK);
  EXPECT_EQ(LocateFrame(&ctx, more.data(), more.size(), 2), ERR_SHORT_DATA);
}

struct DelayCase {
  std::string name;
  ByteVector file;
  int32_t frameIndex;
  ResultCode rc;
  int32_t delay;  // kUnchanged: left as the caller set it
  std::optional<size_t> cut{};
  bool nullData = false;
  friend void PrintTo(const DelayCase& c, std::ostream* os) { *os << c.name; }
};

constexpr int32_t kUnchanged = 12345;

ByteVector AnimatedWithRecord(const FrameFacts& first, uint16_t secondDelay) {
  return ContainerWriter()
      .Header(HeaderFacts::Animated(16, 16, 2))
      .Record(first)
      .Frame(Payload(2), secondDelay)
      .Bytes();
}

std::vector<DelayCase> DelayCases() {
  return {
      {"Frame0", Animated3(), 0, OK, 100},
      {"Frame1AfterInfoRecord", Animated3(), 1, OK, 200},
      {"Frame2", Animated3(), 2, OK, 300},
      {"Frame3OutOfRange", Animated3(), 3, ERR_INVALID, -1},
      {"NegativeIndex", Animated3(), -1, ERR_INVALID, -1},
      {"StillImage", StillFrames(1, 1), 0, ERR_INVALID, -1},
      {"StillAlphaImage", StillAlpha(), 0, ERR_INVALID, -1},
      {"NullData", Animated3(), 0, ERR_SHORT_DATA, -1, std::nullopt, true},
      {"EightBytesAtBodyOffset", Animated3(), 0, ERR_SHORT_DATA, -1, 33},
      {"NineBytesAtBodyOffset", Animated3(), 0, ERR_SHORT_DATA, -1, 34},
      {"CutInsideFrame1PayloadFrame0", Animated3(), 0, OK, 100, 55},
      {"CutInsideFrame1PayloadFrame1", Animated3(), 1, ERR_SHORT_DATA, -1, 55},
      {"CutAtEndOfFrame0", Animated3(), 1, ERR_SHORT_DATA, -1, 38},
      {"CutInsideInfoHead", Animated3(), 1, ERR_SHORT_DATA, -1, 41},
      {"CutInsideInfoBody", Animated3(), 1, ERR_SHORT_DATA, -1, 44},
      {"CutInsideFrameHead", Animated3(), 1, ERR_SHORT_DATA, -1, 50},
      {"DelayBytesBeyondData", EndsInEightByteRecord(HeaderFacts::Animated(16, 16, 2), 1), 1,
       ERR_SHORT_DATA, -1},
      {"InfoLengthZeroBeforeFrame1", Animated3ZeroInfo(), 1, ERR_CORRUPT, kUnchanged},
      {"InfoLengthZeroAfterFrame0", Animated3ZeroInfo(), 0, OK, 100},
      // payloadSize 0 is not judged here: frame 0 is the 9 fixed bytes.
      {"PayloadSizeZeroNotRejected", AnimatedWithRecord({.delay = 11}, 22), 1, OK, 22},
      {"PayloadSize2Pow31RunsPastTheEnd",
       AnimatedWithRecord({.payload = Payload(4), .payloadSize = 0x80000000u}, 22), 0,
       ERR_SHORT_DATA, -1},
      // 25 + 9 + (2^32 - 1) wraps to 33 in 32 bits.
      {"PayloadEndOverflows32Bits",
       AnimatedWithRecord({.payload = Payload(4), .payloadSize = 0xFFFFFFFFu}, 22), 1,
       ERR_SHORT_DATA, -1},
      {"DelayIsZeroExtended", AnimatedWithRecord({.payload = Payload(1), .delay = 0xFFFF}, 3), 0,
       OK, 65535},
      {"AlphaFrame0", AnimatedAlpha2(), 0, OK, 7},
      {"AlphaFrame1SkipsAlphaRecords", AnimatedAlpha2(), 1, OK, 9},
      {"AlphaFrame1WithoutItsAlphaRecord", AnimatedAlpha2(), 1, ERR_SHORT_DATA, -1, 61},
  };
}

class DelayTimeTest : public ::testing::TestWithParam<DelayCase> {};

TEST_P(DelayTimeTest, ResultAndDelay) {
  const DelayCase& c = GetParam();
  DecodeContext ctx = ContextFor(c.file);
  ExactBuffer buffer(c.file, c.cut.value_or(c.file.size()));
  const uint8_t* data = c.nullData ? nullptr : buffer.data();
  int32_t delay = kUnchanged;
  EXPECT_EQ(WalkDelayTime(&ctx, data, buffer.size(), c.frameIndex, &delay), c.rc);
  EXPECT_EQ(delay, c.delay);
}

INSTANTIATE_TEST_SUITE_P(Cases, DelayTimeTest, ::testing::ValuesIn(DelayCases()),
                         [](const auto& info) { return info.param.name; });

TEST(DelayTimeWalkTest, NullDelayPointerIsInvalid) {
  const ByteVector file = Animated3();
  DecodeContext ctx = ContextFor(file);
  ExactBuffer buffer(file);
  EXPECT_EQ(WalkDelayTime(&ctx, buffer.data(), buffer.size(), 0, nullptr), ERR_INVALID);
}

TEST(DelayTimeWalkTest, FrameBeforeTheWalkPositionIsReadFromTheStart) {
  const ByteVector file = Animated3();
  DecodeContext ctx = ContextFor(file);
  ctx.walkPos = 56;
  ctx.walkIndex = 2;
  ExactBuffer buffer(file);
  int32_t delay = 0;
  EXPECT_EQ(WalkDelayTime(&ctx, buffer.data(), buffer.size(), 0, &delay), OK);
  EXPECT_EQ(delay, 100);
  EXPECT_EQ(ctx.walkPos, 56);
  EXPECT_EQ(ctx.walkIndex, 2);
}

// What the walks must answer for each frame of a file, worked out from how
// the file was written.
struct FrameAnswer {
  ResultCode locate;
  ResultCode delayRc;
  int32_t delay;
};

// Walks that start from remembered frame offsets give the answers of walks
// from the first frame, whatever the order of the questions.
TEST(FrameMarksTest, EveryFrameAnsweredAsFromTheFirstFrame) {
  constexpr int kFrames = 700;
  constexpr int kZeroPayload = 300;  // the locate rejects it, the delay walk steps over it
  for (bool alpha : {false, true}) {
    SCOPED_TRACE(alpha ? "with alpha" : "colour only");
    ContainerWriter w;
    w.Header(HeaderFacts::Animated(16, 16, kFrames, alpha ? kFlagAlpha : 0));
    std::vector<FrameAnswer> answers;
    std::vector<int32_t> frameEnds;
    for (int k = 0; k < kFrames; ++k) {
      const uint16_t delay = static_cast<uint16_t>(k * 37 + 5);
      if (k == kZeroPayload) {
        w.Record(FrameFacts{.payload = {}, .delay = delay});
      } else {
        w.Frame(Payload(1 + k % 5, static_cast<uint8_t>(k)), delay);
      }
      if (alpha) w.Alpha(Payload(2));
      if (k % 7 == 3) w.Info(0x0100, Payload(1 + k % 3));
      frameEnds.push_back(w.size());
      answers.push_back({k < kZeroPayload ? OK : ERR_CORRUPT, OK, delay});
    }
    ExactBuffer whole(w.Bytes());
    // A prefix that ends inside frame 600: later frames are short of data.
    const int32_t cut = frameEnds[599] + 3;
    ExactBuffer prefix(w.Bytes(), static_cast<size_t>(cut));

    // The answers for frame k, and those of a fresh context, which walks
    // from the first frame.
    auto checkDelay = [&](DecodeContext* ctx, const ExactBuffer& buffer, int k) {
      SCOPED_TRACE("delay of frame " + std::to_string(k) + " of " + std::to_string(buffer.size()));
      const bool complete = frameEnds[k] <= buffer.size();
      int32_t delay = kUnchanged, freshDelay = kUnchanged;
      const ResultCode rc = WalkDelayTime(ctx, buffer.data(), buffer.size(), k, &delay);
      EXPECT_EQ(rc, complete ? answers[k].delayRc : ERR_SHORT_DATA);
      EXPECT_EQ(delay, complete ? answers[k].delay : -1);
      DecodeContext fresh = ContextFor(w.Bytes());
      EXPECT_EQ(WalkDelayTime(&fresh, buffer.data(), buffer.size(), k, &freshDelay), rc);
      EXPECT_EQ(freshDelay, delay);
    };
    auto checkLocate = [&](DecodeContext* ctx, const ExactBuffer& buffer, int k) {
      SCOPED_TRACE("locate of frame " + std::to_string(k) + " of " +
                   std::to_string(buffer.size()));
      const bool complete = frameEnds[k] <= buffer.size();
      const ResultCode expected = !complete && answers[k].locate == OK ? ERR_SHORT_DATA
                                                                       : answers[k].locate;
      EXPECT_EQ(LocateFrame(ctx, buffer.data(), buffer.size(), k), expected);
      DecodeContext fresh = ContextFor(w.Bytes());
      EXPECT_EQ(LocateFrame(&fresh, buffer.data(), buffer.size(), k), expected);
    };
    auto check = [&](DecodeContext* ctx, const ExactBuffer& buffer, int k) {
      checkDelay(ctx, buffer, k);
      checkLocate(ctx, buffer, k);
    };

    DecodeContext ctx = ContextFor(w.Bytes());
    std::vector<int> order;
    for (int k = kFrames - 1; k >= 0; k -= 3) order.push_back(k);  // backwards, sparse
    for (int k = 0; k < kFrames; ++k) order.push_back(k);          // forwards
    for (int k = 0; k < kFrames; ++k) order.push_back((k * 389) % kFrames);  // scattered
    for (int k : order) check(&ctx, whole, k);
    for (int k : order) check(&ctx, prefix, k);  // a shorter buffer
    for (int k = kFrames - 1; k >= 0; --k) check(&ctx, whole, k);  // and the whole file again
    // Each walk continues from where the last one stopped: every delay in
    // order, every locate in order, then each locate after the delay of a
    // frame a little before it, whose walk passes the zero payload that the
    // locate must still reject.
    for (int k = 0; k < kFrames; ++k) checkDelay(&ctx, whole, k);
    for (int k = 0; k < kFrames; ++k) checkLocate(&ctx, prefix, k);
    for (int k = 0; k < kFrames; ++k) {
      checkDelay(&ctx, whole, k < 5 ? 0 : k - 5);
      checkLocate(&ctx, whole, k);
    }
  }
}

}  // namespace
}  // namespace vellum::test
