// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The image decode driver: feeds the codec every frame record from the walk
// position through the requested frame; the picture callback writes the
// requested frame's pictures into the caller's buffer.
#include "decode_driver.h"

#include <cstdio>

#include "container/frame_walk.h"

namespace vellum {

namespace {

constexpr uint16_t kFrameRecordTag = 0xFFE0;
constexpr uint32_t kMaxPayloadSize = 0x7FFFFFFFu;

uint32_t Le16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t Le32(const uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void Print(const char* message) { std::fputs(message, stdout); }

[[nodiscard]] ResultCode Fail(ResultCode code) {
  Print("decode error\n");
  return code;
}

// The frame record at ctx->walkPos, whose fixed fields the frame locate has
// already found complete inside the data.
struct Record {
  const uint8_t* payload;
  uint32_t payloadSize;
  uint32_t length;  // payloadOffset + payloadSize
};

Record ReadRecord(const uint8_t* data, int32_t pos) {
  const uint8_t* p = data + pos;
  Record r;
  r.payloadSize = Le32(p + 3);
  r.payload = p + p[2];
  r.length = p[2] + r.payloadSize;
  return r;
}

// Decodes one record. For the requested frame a record must yield its
// picture: a stream that holds pictures back for reordering gets a drain
// right after the call, so colour and alpha pictures keep their roles.
[[nodiscard]] ResultCode FeedRecord(DecodeContext* ctx, const Record& record, bool* drained) {
  int32_t before = ctx->picturesDelivered;
  if (ctx->codec->Decode(record.payload, static_cast<int32_t>(record.payloadSize), 0, 0) == 0) {
    return Fail(ERR_DECODE);
  }
  if (ctx->isRequestedFrame && ctx->picturesDelivered == before) {
    (void)ctx->codec->Control(CTRL_DRAIN, nullptr, 0);  // 0 only when the codec is closed
    *drained = true;
    if (ctx->picturesDelivered == before) return Fail(ERR_DECODE);
  }
  return OK;
}

// After a failure inside a frame whose colour record the codec has already
// taken, the walk cache no longer matches the record sequence: the next call
// starts again from the first frame.
void RestartWalk(DecodeContext* ctx) {
  ctx->walkPos = ctx->bodyOffset;
  ctx->walkIndex = 0;
  ctx->recordsFed += ctx->recordsFed & 1;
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

  const bool animated = ctx->imageType == 3 || ctx->imageType == 4;
  int32_t frameDelay = 0;
  bool drained = false;
  do {
    const uint8_t* segment = data + ctx->walkPos;
    if (Le16(segment) != kFrameRecordTag) {
      ctx->walkPos += static_cast<int32_t>(Le16(segment + 2)) + 4;
      continue;
    }
    Record colour = ReadRecord(data, ctx->walkPos);
    if (colour.payloadSize > kMaxPayloadSize) return Fail(ERR_CORRUPT);
    if (animated) frameDelay = static_cast<int32_t>(Le16(segment + 7));

    ctx->isRequestedFrame = ctx->walkIndex == frameIndex ? 1 : 0;
    ResultCode fed = FeedRecord(ctx, colour, &drained);
    if (fed != OK) return fed;
    if (ctx->pictureStatus != 0) return Fail(static_cast<ResultCode>(ctx->pictureStatus));
    ctx->recordsFed += 1;
    ctx->walkPos += static_cast<int32_t>(colour.length);

    if (ctx->hasAlpha && (ctx->recordsFed & 1)) {
      Record alpha = ReadRecord(data, ctx->walkPos);
      if (alpha.payloadSize > kMaxPayloadSize) {
        RestartWalk(ctx);
        return Fail(ERR_CORRUPT);
      }
      (void)ctx->codec->Control(CTRL_LUMA_ONLY_NEXT, nullptr, 0);  // always accepted
      fed = FeedRecord(ctx, alpha, &drained);
      ctx->recordsFed += 1;
      ctx->walkPos += static_cast<int32_t>(alpha.length);
      if (fed == OK && ctx->pictureStatus != 0) {
        fed = Fail(static_cast<ResultCode>(ctx->pictureStatus));
      }
      if (fed != OK) {
        RestartWalk(ctx);
        return fed;
      }
    }
    ctx->walkIndex += 1;
  } while (ctx->walkIndex <= frameIndex);

  // A drain drops the decoder's references: later frames need the stream
  // from its first frame again.
  if (drained) RestartWalk(ctx);
  out->delayTime = frameDelay;
  return OK;
}

}  // namespace vellum
