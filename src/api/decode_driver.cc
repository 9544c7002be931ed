// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The image decode driver: feeds the codec every frame record from the walk
// position through the requested frame; the picture callback writes the
// requested frame's pictures into the caller's buffer.
#include "decode_driver.h"

#include <cstdint>
#include <cstdio>

#include "container/byte_reader.h"
#include "container/frame_walk.h"
#include "container/next_frame.h"
#include "restart_points.h"

namespace vellum {

namespace {

void Print(const char* message) {
  std::fputs(message, stdout);
}

[[nodiscard]] ResultCode Fail(ResultCode code) {
  Print("decode error\n");
  return code;
}

// Decodes one record under a tag of its own. Its parameter sets count for
// the restart decision before it reaches the codec, and a record of IDR
// pictures only, or the first of a call that starts at the first frame or a
// restart point (startsChain), begins a new chain. For the requested frame a
// record must yield its own picture: a stream that holds pictures back for
// reordering gets a drain right after the call. Pictures of earlier records
// that come out meanwhile carry their own tags and are not taken. *idrOnly
// tells whether the record holds IDR pictures only.
[[nodiscard]] ResultCode FeedRecord(DecodeContext* ctx, const FrameRecordView& record,
                                    bool startsChain, bool* drained, bool* idrOnly) {
  *idrOnly = NoteRecord(ctx, record.payload, record.payloadSize);
  // A replay from a record that is not all IDR would reach back to what the
  // decoder kept from earlier calls: it starts from a reset decoder instead,
  // as a fresh handle's would (parameter sets kept).
  if (startsChain && !*idrOnly && ctx->recordsFed > 0) {
    (void)ctx->codec->Control(CTRL_DRAIN, nullptr, 0);
  }
  const int32_t before = ctx->picturesDelivered;
  ctx->recordTag = ctx->recordTag == UINT32_MAX ? 1 : ctx->recordTag + 1;
  if (*idrOnly || startsChain) {
    ctx->chainTag = ctx->recordTag;
    ctx->recordsInChain = 0;
    ctx->picturesInChain = 0;
    ctx->chainBroken = 0;
  }
  if (ctx->recordsInChain < INT32_MAX) ++ctx->recordsInChain;
  if (ctx->codec->Decode(record.payload, static_cast<int32_t>(record.payloadSize), ctx->recordTag,
                         0) == 0) {
    ctx->chainBroken = 1;
    return Fail(ERR_DECODE);
  }
  if (ctx->isRequestedFrame && ctx->picturesDelivered == before) {
    (void)ctx->codec->Control(CTRL_DRAIN, nullptr, 0);  // 0 only when the codec is closed
    *drained = true;
    if (ctx->picturesDelivered == before) return Fail(ERR_DECODE);
  }
  return OK;
}

// The requested frame's pictures came out and passed their checks: they are
// the right ones only if every record of the chain, from the last IDR record
// on, yielded one picture and decoded. A record without a picture (or with
// several) leaves the frames predicted from it wrong, so they fail, with
// ERR_DECODE as a refused bitstream does, until the next IDR record. A
// stream that reorders may still hold pictures of earlier records: a drain
// brings them out before the counts are compared.
[[nodiscard]] ResultCode CheckChain(DecodeContext* ctx, bool* drained) {
  if (!ctx->chainBroken && ctx->picturesInChain != ctx->recordsInChain && !*drained) {
    (void)ctx->codec->Control(CTRL_DRAIN, nullptr, 0);
    *drained = true;
  }
  if (ctx->chainBroken || ctx->picturesInChain != ctx->recordsInChain) return Fail(ERR_DECODE);
  return OK;
}

// After a failure inside a frame whose colour record the codec has already
// taken, the walk cache no longer matches the record sequence: the next call
// starts again from the first frame.
void RestartWalk(DecodeContext* ctx) {
  ctx->walkPos = ctx->bodyOffset;
  ctx->walkIndex = 0;
  CloseFrameCount(ctx);
}

// Feeds every frame from the walk position through frameIndex, whose records
// the frame locate has found complete. *drained tells whether a drain ran,
// whatever the result.
[[nodiscard]] ResultCode FeedFrames(DecodeContext* ctx, const uint8_t* data, int32_t size,
                                    int32_t frameIndex, bool startsChain, int32_t* frameDelay,
                                    bool* drained) {
  ByteReader r(data, size);
  do {
    int64_t pos = ctx->walkPos;
    FrameStep step;
    const ResultCode rc = NextFrame<kFeedPolicy>(*ctx, r, &pos, &step);
    // Past the InfoRecords stepped over; at the frame's first record.
    ctx->walkPos = static_cast<int32_t>(rc == OK ? step.colour.at : pos);
    if (rc == ERR_CORRUPT) return Fail(rc);
    if (rc != OK) return rc;
    const int32_t framePos = ctx->walkPos;
    const FrameRecordView& colour = step.colour;
    if (IsAnimated(*ctx)) *frameDelay = step.delay;

    ctx->isRequestedFrame = ctx->walkIndex == frameIndex ? 1 : 0;
    bool colourIdr = false;
    ResultCode fed = FeedRecord(ctx, colour, startsChain, drained, &colourIdr);
    startsChain = false;
    if (fed != OK) return fed;
    if (ctx->pictureStatus != 0) return Fail(static_cast<ResultCode>(ctx->pictureStatus));
    CountRecordFed(ctx);
    ctx->walkPos += static_cast<int32_t>(colour.span);

    const FrameRecordView& alpha = step.alpha;
    bool alphaFed = false;
    bool alphaIdr = true;
    if (AlphaRecordPending(*ctx)) {
      if (step.alphaResult != OK) {
        RestartWalk(ctx);
        return Fail(step.alphaResult);
      }
      (void)ctx->codec->Control(CTRL_LUMA_ONLY_NEXT, nullptr, 0);  // always accepted
      fed = FeedRecord(ctx, alpha, false, drained, &alphaIdr);
      alphaFed = true;
      CountRecordFed(ctx);
      ctx->walkPos += static_cast<int32_t>(alpha.span);
      if (fed == OK && ctx->pictureStatus != 0) {
        fed = Fail(static_cast<ResultCode>(ctx->pictureStatus));
      }
      if (fed != OK) {
        RestartWalk(ctx);
        return fed;
      }
    }
    if ((!ctx->hasAlpha || alphaFed) && colourIdr && alphaIdr) {
      NoteRestartPoint(ctx, ctx->walkIndex, framePos);
    }
    if (ctx->isRequestedFrame) {
      fed = CheckChain(ctx, drained);
      if (fed != OK) return fed;
    }
    ctx->walkIndex += 1;
  } while (ctx->walkIndex <= frameIndex);
  return OK;
}

}  // namespace

ResultCode DecodeImage(DecodeContext* ctx, const uint8_t* data, int32_t size, int32_t frameIndex,
                       OutputBuffer* out) noexcept {
  if (!data || !out->pOutBuf) {
    Print("pData or pOutBuf is null\n");
    return ERR_INVALID;
  }
  if (!ctx->codec) {
    Print("dec codec init unsuccessful\n");
    return ERR_INVALID;
  }
  ctx->outFormat = out->format;
  ctx->outPixels = out->pOutBuf;
  ctx->outWidth = out->width;
  ctx->outHeight = out->height;

  ResultCode located = LocateFrame(ctx, data, size, frameIndex);
  if (located != OK) return located;
  const bool replay = ctx->walkIndex == 0 && ctx->recordsFed > 0;
  // A replay may begin at the latest frame of IDR pictures instead of the
  // first frame. Not while a rejected picture's status is kept: the call must
  // then meet it after its first Decode, of a frame before the requested one.
  int32_t restartFrame = 0;
  int32_t restartPos = 0;
  if (replay && ctx->pictureStatus == 0 &&
      FindRestartPoint(*ctx, frameIndex, &restartFrame, &restartPos)) {
    ctx->walkPos = restartPos;
    ctx->walkIndex = restartFrame;
  }

  int32_t frameDelay = 0;
  bool drained = false;
  const ResultCode fed =
      FeedFrames(ctx, data, size, frameIndex, ctx->walkIndex == 0 || replay, &frameDelay, &drained);
  // A drain drops the decoder's references, also when the call then fails:
  // later frames need the stream from its first frame again.
  if (drained) RestartWalk(ctx);
  if (fed != OK) return fed;
  out->delayTime = frameDelay;
  return OK;
}

}  // namespace vellum
