// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The decode driver against a recording codec: which records it feeds, in
// which order, with which controls, and what it reports.
#include "decode_driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec/codec_object.h"
#include "container/header_walk.h"
#include "support/container_writer.h"
#include "support/context_from_header.h"
#include "support/exact_buffer.h"

namespace vellum {
namespace {

using test::ByteVector;
using test::ContainerWriter;
using test::HeaderFacts;
using test::Payload;

// Payload first bytes: colour record of frame k is 10 * k + 12, its alpha
// record 10 * k + 15. None reads as the NAL header of an IDR picture, so
// replays start at the first frame.
uint8_t ColourMark(int k) {
  return static_cast<uint8_t>(10 * k + 12);
}
uint8_t AlphaMark(int k) {
  return static_cast<uint8_t>(10 * k + 15);
}

// One call in the codec's log: its kind and first byte or control id. Built
// by appending: GCC 12 at -O3 warns falsely (-Wrestrict) on "D" + string.
std::string LogEntry(char kind, int value) {
  std::string entry(1, kind);
  entry += std::to_string(value);
  return entry;
}

// Records every call; emulates the picture callback for each decoded record
// (a delivered picture and its verdict) unless told to hold pictures back.
class RecordingCodec : public CodecObject<RecordingCodec, VCodec> {
 public:
  explicit RecordingCodec(DecodeContext* ctx) : ctx_(ctx) {}

  int32_t Open(OpenParams, int32_t) override { return 1; }
  int32_t Close() override { return 1; }
  int32_t GetCodecType(int32_t* type) override {
    *type = 12;
    return 1;
  }
  int32_t SetCallback(void*, DecodeCallback, void*) override { return 1; }
  int32_t GetDefaultParams(DefaultParams**, int32_t) override { return 1; }

  int32_t Decode(const uint8_t* data, int32_t size, uint32_t tag, int32_t) override {
    log.push_back(LogEntry('D', size > 0 ? data[0] : -1));
    tag_ = tag;
    if (failOnMark >= 0 && size > 0 && data[0] == failOnMark) return 0;
    if (holdPictures) {
      ++held;
      return 1;
    }
    Deliver(size > 0 && data[0] == statusMark ? statusValue : 0);
    return 1;
  }

  int32_t Control(int32_t id, int32_t*, int32_t) override {
    log.push_back(LogEntry('C', id));
    if (id == CTRL_DRAIN) {
      for (; held > 0 && drainDelivers; --held) Deliver(drainStatus);
      held = 0;
    }
    return 1;
  }

  std::vector<std::string> log;
  int failOnMark = -1;
  int statusMark = -1;
  int32_t statusValue = 0;
  bool holdPictures = false;
  bool drainDelivers = true;
  int32_t drainStatus = 0;  // verdict on the pictures a drain delivers
  int held = 0;

 private:
  void Deliver(int32_t status) {
    CountChainPicture(ctx_, tag_);
    if (!ctx_->isRequestedFrame) return;
    ++ctx_->picturesDelivered;
    ctx_->pictureStatus = status;
  }

  DecodeContext* ctx_;
  uint32_t tag_ = 0;
};

class DecodeDriverTest : public ::testing::Test {
 protected:
  // Opens `file` the way context creation does, with the recording codec.
  void Open(const ByteVector& file) {
    buffer_ = test::ExactBuffer(file);
    HeaderInfo info{};
    ASSERT_EQ(WalkHeaderContext(buffer_.data(), buffer_.size(), &info), OK);
    ctx_ = test::ContextFromHeader(info);
    ctx_.codec = &codec_;
  }

  ResultCode Decode(int32_t frame, uint8_t* pixels = nullptr) {
    out_ = OutputBuffer{pixels ? pixels : pixels_, 0, 16, 16, OUT_RGBA, -7};
    codec_.log.clear();
    testing::internal::CaptureStdout();
    ResultCode rc = DecodeImage(&ctx_, buffer_.data(), buffer_.size(), frame, &out_);
    printed_ = testing::internal::GetCapturedStdout();
    return rc;
  }

  static ByteVector Animation(int frames, bool alpha, bool infoAfterFirst = false) {
    ContainerWriter w;
    w.Header(
        HeaderFacts::Animated(16, 16, static_cast<uint16_t>(frames), alpha ? test::kFlagAlpha : 0));
    for (int k = 0; k < frames; ++k) {
      w.Frame(Payload(8, ColourMark(k)), static_cast<uint16_t>(100 + k));
      if (alpha) w.Alpha(Payload(8, AlphaMark(k)));
      if (infoAfterFirst && k == 0) w.Info(0x0100, Payload(5));
    }
    return w.Bytes();
  }

  test::ExactBuffer buffer_{ByteVector{}};
  DecodeContext ctx_{};
  RecordingCodec codec_{&ctx_};
  OutputBuffer out_{};
  uint8_t pixels_[16 * 16 * 4] = {};
  std::string printed_;
};

std::vector<std::string> Feeds(std::initializer_list<int> frames) {
  std::vector<std::string> log;
  for (int k : frames) log.push_back(LogEntry('D', ColourMark(k)));
  return log;
}

// The same after the reset (CTRL_DRAIN) that begins a replay whose first
// record is not all IDR.
std::vector<std::string> Replay(std::initializer_list<int> frames) {
  std::vector<std::string> log = Feeds(frames);
  log.insert(log.begin(), LogEntry('C', CTRL_DRAIN));
  return log;
}

TEST_F(DecodeDriverTest, FeedsFromTheWalkPositionAndReplaysEarlierFrames) {
  Open(Animation(5, false, /*infoAfterFirst=*/true));

  ASSERT_EQ(Decode(2), OK);
  EXPECT_EQ(codec_.log, Feeds({0, 1, 2}));
  EXPECT_EQ(out_.delayTime, 102);
  EXPECT_EQ(ctx_.walkIndex, 3);
  EXPECT_EQ(ctx_.picturesDelivered, 1);  // only frame 2 reached the output

  ASSERT_EQ(Decode(3), OK);
  EXPECT_EQ(codec_.log, Feeds({3}));
  EXPECT_EQ(out_.delayTime, 103);

  // A replay from a record that is not all IDR starts on a reset decoder.
  ASSERT_EQ(Decode(3), OK);
  EXPECT_EQ(codec_.log, Replay({0, 1, 2, 3}));
  EXPECT_EQ(ctx_.recordsFed, 3 + 1 + 4);
  EXPECT_EQ(printed_, "");
}

TEST_F(DecodeDriverTest, StillImageReportsDelayZero) {
  ContainerWriter w;
  w.Header(HeaderFacts::Still(16, 16)).Frame(Payload(8, ColourMark(0)), 77);
  Open(w.Bytes());
  ASSERT_EQ(Decode(0), OK);
  EXPECT_EQ(out_.delayTime, 0);
  EXPECT_EQ(codec_.log, Feeds({0}));
}

TEST_F(DecodeDriverTest, AlphaRecordFollowsLumaOnlyControl) {
  Open(Animation(3, true));
  ASSERT_EQ(Decode(1), OK);
  const std::vector<std::string> expected = {"D12", "C37", "D15", "D22", "C37", "D25"};
  EXPECT_EQ(codec_.log, expected);
  EXPECT_EQ(ctx_.recordsFed, 4);
  EXPECT_EQ(ctx_.walkIndex, 2);
  EXPECT_EQ(ctx_.picturesDelivered, 2);  // colour and alpha picture of frame 1
}

TEST_F(DecodeDriverTest, ReportsFailuresWithTheirMessages) {
  struct Case {
    const char* name;
    int failOnMark;
    int statusMark;
    int32_t statusValue;
    ResultCode expected;
  };
  const Case cases[] = {
      {"colour record refused", ColourMark(1), -1, 0, ERR_DECODE},
      {"alpha record refused", AlphaMark(1), -1, 0, ERR_DECODE},
      {"colour picture rejected", -1, ColourMark(1), ERR_CORRUPT, ERR_CORRUPT},
      {"alpha picture rejected at once", -1, AlphaMark(1), ERR_INVALID, ERR_INVALID},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ctx_ = DecodeContext{};
    codec_ = RecordingCodec(&ctx_);
    Open(Animation(3, true));
    codec_.failOnMark = c.failOnMark;
    codec_.statusMark = c.statusMark;
    codec_.statusValue = c.statusValue;
    EXPECT_EQ(Decode(1), c.expected);
    EXPECT_EQ(printed_, "decode error\n");
    EXPECT_EQ(out_.delayTime, -7);  // not written on failure
    EXPECT_EQ(ctx_.recordsFed % 2, 0) << "colour and alpha records stay paired";
  }
}

TEST_F(DecodeDriverTest, FailureInsideAFrameRestartsTheWalkAtTheFirstFrame) {
  Open(Animation(3, true));
  codec_.failOnMark = AlphaMark(1);
  ASSERT_EQ(Decode(1), ERR_DECODE);
  codec_.failOnMark = -1;
  ASSERT_EQ(Decode(2), OK);
  const std::vector<std::string> expected = {"C44", "D12", "C37", "D15", "D22",
                                             "C37", "D25", "D32", "C37", "D35"};
  EXPECT_EQ(codec_.log, expected);
}

TEST_F(DecodeDriverTest, RejectedColourPictureKeepsItsStatusForLaterCalls) {
  Open(Animation(3, false));
  codec_.statusMark = ColourMark(1);
  codec_.statusValue = ERR_CORRUPT;
  ASSERT_EQ(Decode(1), ERR_CORRUPT);
  EXPECT_EQ(ctx_.walkIndex, 1);  // stands at the rejected frame's record
  // The next call feeds frame 1 again (not requested now): the stale status
  // is reported after its Decode.
  codec_.statusMark = -1;
  EXPECT_EQ(Decode(2), ERR_CORRUPT);
  EXPECT_EQ(codec_.log, Feeds({1}));
  // Asking for the rejected frame again lets a fresh picture clear it.
  EXPECT_EQ(Decode(1), OK);
}

TEST_F(DecodeDriverTest, RejectedAlphaPictureKeepsItsStatusUntilFrameZero) {
  Open(Animation(3, true));
  codec_.statusMark = AlphaMark(1);
  codec_.statusValue = ERR_INVALID;
  ASSERT_EQ(Decode(1), ERR_INVALID);
  EXPECT_EQ(ctx_.walkIndex, 0);  // the walk restarts at the first frame
  codec_.statusMark = -1;
  // Asking for frame 1 again decodes frame 0 first and meets the kept status.
  EXPECT_EQ(Decode(1), ERR_INVALID);
  EXPECT_EQ(codec_.log, Replay({0}));
  // Frame 0's own picture replaces it.
  EXPECT_EQ(Decode(0), OK);
  EXPECT_EQ(Decode(1), OK);
  const std::vector<std::string> next = {"D22", "C37", "D25"};
  EXPECT_EQ(codec_.log, next);
}

TEST_F(DecodeDriverTest, HeldPictureIsDrainedAndTheNextCallReplaysFromTheStart) {
  Open(Animation(3, false));
  codec_.holdPictures = true;
  ASSERT_EQ(Decode(1), OK);
  const std::vector<std::string> expected = {"D12", "D22", "C44"};
  EXPECT_EQ(codec_.log, expected);
  // Both held pictures come out of the drain in output order; the last one
  // written is frame 1's.
  EXPECT_EQ(ctx_.picturesDelivered, 2);
  EXPECT_EQ(ctx_.walkIndex, 0);  // the drain dropped the references

  ASSERT_EQ(Decode(2), OK);
  const std::vector<std::string> replay = {"C44", "D12", "D22", "D32", "C44"};
  EXPECT_EQ(codec_.log, replay);
}

TEST_F(DecodeDriverTest, DrainWithoutPictureIsADecodeError) {
  Open(Animation(2, false));
  codec_.holdPictures = true;
  codec_.drainDelivers = false;
  EXPECT_EQ(Decode(0), ERR_DECODE);
  EXPECT_EQ(printed_, "decode error\n");
  EXPECT_EQ(out_.delayTime, -7);
}

TEST_F(DecodeDriverTest, DrainBeforeAFailureStillRestartsTheWalk) {
  // The drain has dropped the decoder's references even though the call
  // fails, so the next call must feed the stream from the first frame, not
  // frame 1 onto a decoder that no longer holds frame 0.
  struct Case {
    const char* name;
    bool drainDelivers;
    int32_t drainStatus;
    ResultCode expected;
    std::vector<std::string> replay;  // what the next call for frame 2 feeds
    ResultCode replayResult;
  };
  const Case cases[] = {
      {"drain delivers nothing", false, 0, ERR_DECODE, Replay({0, 1, 2}), OK},
      // The kept status ends the replay after its first record.
      {"drained picture rejected", true, ERR_INVALID, ERR_INVALID, Replay({0}), ERR_INVALID},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ctx_ = DecodeContext{};
    codec_ = RecordingCodec(&ctx_);
    Open(Animation(3, false));
    ASSERT_EQ(Decode(0), OK);
    codec_.holdPictures = true;
    codec_.drainDelivers = c.drainDelivers;
    codec_.drainStatus = c.drainStatus;
    EXPECT_EQ(Decode(1), c.expected);
    const std::vector<std::string> drained = {"D22", "C44"};
    EXPECT_EQ(codec_.log, drained);
    EXPECT_EQ(ctx_.walkIndex, 0);
    EXPECT_EQ(ctx_.walkPos, ctx_.bodyOffset);

    codec_.holdPictures = false;
    EXPECT_EQ(Decode(2), c.replayResult);
    EXPECT_EQ(codec_.log, c.replay);
  }
}

TEST_F(DecodeDriverTest, RejectsRequestsBeforeTouchingTheCodec) {
  Open(Animation(2, false));
  struct Case {
    const char* name;
    bool nullData;
    bool nullPixels;
    bool noCodec;
    int32_t frame;
    ResultCode expected;
    const char* printed;
  };
  const Case cases[] = {
      {"null data", true, false, false, 0, ERR_INVALID, "pData or pOutBuf is null\n"},
      {"null pixel buffer", false, true, false, 0, ERR_INVALID, "pData or pOutBuf is null\n"},
      {"no codec", false, false, true, 0, ERR_INVALID, "dec codec init unsuccessful\n"},
      {"negative frame", false, false, false, -1, ERR_INVALID, ""},
      {"frame out of range", false, false, false, 2, ERR_INVALID, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ctx_.codec = c.noCodec ? nullptr : &codec_;
    uint8_t sentinel = 0;
    out_ = OutputBuffer{c.nullPixels ? nullptr : &sentinel, 0, 16, 16, OUT_RGBA, -7};
    codec_.log.clear();
    testing::internal::CaptureStdout();
    EXPECT_EQ(
        DecodeImage(&ctx_, c.nullData ? nullptr : buffer_.data(), buffer_.size(), c.frame, &out_),
        c.expected);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
    EXPECT_TRUE(codec_.log.empty());
    EXPECT_EQ(out_.delayTime, -7);
  }
}

TEST_F(DecodeDriverTest, ShortDataIsReportedWithoutFeeding) {
  ByteVector file = Animation(2, false);
  file.resize(file.size() - 3);  // frame 1's payload is cut
  Open(file);
  EXPECT_EQ(Decode(1), ERR_SHORT_DATA);
  EXPECT_TRUE(codec_.log.empty());
  EXPECT_EQ(Decode(0), OK);
}

}  // namespace
}  // namespace vellum
