// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Frame delivery: checks of a decoded picture before the output stage.
#include "output/picture_callback.h"

#include <cstddef>

#include "api/decode_context.h"
#include "api/result_code.h"
#include "output/output_picture.h"

namespace vellum {

void pictureCallback(void* context, uint8_t* picture, int32_t size, uint32_t tag,
                     float zero) noexcept {
  (void)zero;
  DecodeContext* ctx = static_cast<DecodeContext*>(context);
  if (!ctx || !picture) return;
  if (size == 0 || ctx->isRequestedFrame == 0) return;
  // A picture that an earlier record began, released late by a stream that
  // declares reordering, is not this record's picture.
  if (tag != ctx->recordTag) return;
  // Counted whatever the verdict: the driver learns that a picture came.
  ++ctx->picturesDelivered;
  if (!ctx->codec) {
    ctx->pictureStatus = ERR_INVALID;
    return;
  }
  int32_t w = 0;
  int32_t h = 0;
  int32_t layout = 0;
  // Only the variables count; CTRL_GET_IS444 reports 0 even when it answers.
  (void)ctx->codec->Control(CTRL_GET_WIDTH, &w, 0);
  (void)ctx->codec->Control(CTRL_GET_HEIGHT, &h, 0);
  (void)ctx->codec->Control(CTRL_GET_IS444, &layout, 0);
  const uint32_t width = static_cast<uint32_t>(w);
  const uint32_t height = static_cast<uint32_t>(h);
  const uint32_t is444 = static_cast<uint32_t>(layout);
  if (width == 0 || height == 0 || is444 > 1) {
    ctx->pictureStatus = ERR_INVALID;
    return;
  }
  if (is444 != (ctx->chroma444 != 0 ? 1u : 0u)) {
    ctx->pictureStatus = ERR_CORRUPT;
    return;
  }
  if (static_cast<uint32_t>(ctx->codedWidth) > width ||
      static_cast<uint32_t>(ctx->codedHeight) > height) {
    ctx->pictureStatus = ERR_INVALID;
    return;
  }
  // The planes the reported size implies must lie within the delivered
  // bytes. A 4:2:0 picture of odd width or height has chroma planes of
  // (W / 2) x (H / 2) samples, one column or row short of what its last
  // luma column or row needs, so it cannot be read as such.
  if (!is444 && ((width | height) & 1)) {
    ctx->pictureStatus = ERR_INVALID;
    return;
  }
  const uint64_t n = static_cast<uint64_t>(width) * height;
  const uint64_t needed = is444 ? 3 * n : n + n / 2;
  if (size < 0 || needed > static_cast<uint64_t>(size)) {
    ctx->pictureStatus = ERR_INVALID;
    return;
  }
  // needed <= size < 2^31, so the sizes and offsets below fit.
  const size_t plane = static_cast<size_t>(n);
  const uint8_t* y = picture;
  const uint8_t* u = y + plane;
  const uint8_t* v = is444 ? y + 2 * plane : y + plane + plane / 4;
  ctx->pictureStatus = OutputPicture(*ctx, y, u, v, static_cast<int32_t>(width),
                                     static_cast<int32_t>(height), ctx->outPixels);
}

}  // namespace vellum
