// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The picture callback: hands the codec's picture to the delivery, with the
// geometry the codec reports and the colour/alpha rule of the frame cursor.
#include "api/picture_callback.h"

#include "api/decode_context.h"
#include "output/accept_picture.h"

namespace vellum {

namespace {

// The picture's geometry from the codec's controls. Only the variables
// count; CTRL_GET_IS444 reports 0 even when it answers.
bool CodecGeometry(const void* source, PictureGeometry* geometry) {
  VCodec* codec = static_cast<const DecodeContext*>(source)->codec;
  if (!codec) return false;
  (void)codec->Control(CTRL_GET_WIDTH, &geometry->width, 0);
  (void)codec->Control(CTRL_GET_HEIGHT, &geometry->height, 0);
  (void)codec->Control(CTRL_GET_IS444, &geometry->is444, 0);
  return true;
}

}  // namespace

void pictureCallback(void* context, uint8_t* picture, int32_t size, uint32_t tag,
                     float zero) noexcept {
  (void)zero;
  DecodeContext* ctx = static_cast<DecodeContext*>(context);
  if (!ctx) return;
  if (picture && size != 0) CountChainPicture(ctx, tag);
  ctx->alphaPicture = AlphaRecordPending(*ctx) ? 1 : 0;
  AcceptPicture(ctx, picture, size, tag, CodecGeometry, ctx);
}

void pictureSink(void* context, const PlanePicture& picture, uint32_t tag) noexcept {
  DecodeContext* ctx = static_cast<DecodeContext*>(context);
  CountChainPicture(ctx, tag);
  ctx->alphaPicture = AlphaRecordPending(*ctx) ? 1 : 0;
  AcceptPlanes(ctx, picture, tag);
}

}  // namespace vellum
