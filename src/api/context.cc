// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Creation of a DecodeContext from a file's header, set-up of its codec and
// conversion routines, and teardown.
#include "context.h"

#include "api/picture_callback.h"
#include "base/allocator.h"
#include "codec/h265_dec.h"
#include "container/color_map.h"
#include "container/header_walk.h"
#include "output/convert_table.h"

namespace vellum {

namespace {

// Nominal size handed to Open; the codec stores it and sizes nothing by it.
constexpr int32_t kNominalWidth = 320;
constexpr int32_t kNominalHeight = 240;

// Destroys the codec through its virtual destructor, as release does.
void DestroyCodec(DecodeContext* ctx) noexcept {
  release(ctx->codec);
  ctx->codec = nullptr;
}

int32_t RoundUpToEven(int32_t v) {
  return v + (v & 1);
}

}  // namespace

ResultCode SetUpContext(DecodeContext* ctx, const HeaderInfo& info, CodecFactory factory) noexcept {
  ctx->flagBit4 = info.flagBit4;
  ctx->imageType = info.imageType;
  ctx->hasAlpha = (info.imageType == 1 || info.imageType == 4) ? info.imageType : 0;

  VCodec* codec = nullptr;
  if (factory) {
    if (!factory(&codec)) return ERR_CODEC_SETUP;
  } else {
    H265Dec* own = base::New<H265Dec>();
    if (!own) return ERR_CODEC_SETUP;
    own->DeliverInPlace(pictureSink, ctx);
    codec = own;
  }
  ctx->codec = codec;

  ctx->codedHeight = info.height;
  ctx->rgbPlanes = info.rgbPlanes;
  ctx->fullRange = info.fullRange;
  ctx->bodyOffset = info.bodyOffset;
  ctx->walkPos = info.bodyOffset;
  ctx->stillFrameLimit = info.flagsLow;
  ctx->codedWidth = info.width;
  ctx->chroma444 = info.chroma444;
  ctx->frameCount = info.frameCount;
  ctx->outPixels = nullptr;
  ctx->recordsFed = 0;

  // The codec sizes its picture buffer from these; a 4:2:0 picture has even
  // dimensions. The header walk caps both at 65535, so no overflow.
  int32_t bufferWidth = ctx->chroma444 ? ctx->codedWidth : RoundUpToEven(ctx->codedWidth);
  int32_t bufferHeight = ctx->chroma444 ? ctx->codedHeight : RoundUpToEven(ctx->codedHeight);
  int32_t fixedSize = 1;
  // Results ignored: an H265Dec accepts all three ids.
  (void)codec->Control(CTRL_SET_FIXED_SIZE, &fixedSize, 0);
  (void)codec->Control(CTRL_SET_WIDTH, &bufferWidth, 0);
  (void)codec->Control(CTRL_SET_HEIGHT, &bufferHeight, 0);

  ctx->openParams = OpenParams{};
  ctx->openParams.word[1] = kNominalWidth;
  ctx->openParams.word[2] = kNominalHeight;
  if (codec->Open(ctx->openParams, 0) == 0) {
    DestroyCodec(ctx);
    return ERR_CODEC_SETUP;
  }

  ctx->callbackWord = 0;
  ctx->callback = pictureCallback;
  if (codec->SetCallback(ctx, pictureCallback, nullptr) != 1) {
    DestroyCodec(ctx);
    return ERR_UNSUPPORTED;
  }

  ctx->convertTable = ConvertTableForProcessor(ctx->chroma444);
  return OK;
}

DecodeContext* CreateContext(const uint8_t* data, int32_t size) noexcept {
  DecodeContext* ctx = base::New<DecodeContext>();
  if (!ctx) return nullptr;
  ctx->outFormat = OUT_RGB24;

  HeaderInfo info{};
  if (WalkHeaderContext(data, size, &info) != OK || SetUpContext(ctx, info) != OK) {
    DestroyContext(ctx);
    return nullptr;
  }
  return ctx;
}

void DestroyContext(DecodeContext* ctx) noexcept {
  if (!ctx) return;
  FreeColorMap(ctx);
  if (ctx->codec) {
    (void)ctx->codec->Close();  // 0 only when already closed
    DestroyCodec(ctx);
  }
  base::Delete(ctx);
}

}  // namespace vellum
