// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// ContextFromHeader: the header facts of a DecodeContext, as set-up copies them.
#include "support/context_from_header.h"

namespace vellum::test {

DecodeContext ContextFromHeader(const HeaderInfo& info) {
  DecodeContext ctx{};
  ctx.outFormat = 1;
  ctx.flagBit4 = info.flagBit4;
  ctx.imageType = info.imageType;
  ctx.hasAlpha = (info.imageType == 1 || info.imageType == 4) ? info.imageType : 0;
  ctx.codedWidth = info.width;
  ctx.codedHeight = info.height;
  ctx.chroma444 = info.chroma444;
  ctx.rgbPlanes = info.rgbPlanes;
  ctx.fullRange = info.fullRange;
  ctx.bodyOffset = info.bodyOffset;
  ctx.walkPos = info.bodyOffset;
  ctx.walkIndex = 0;
  ctx.stillFrameLimit = info.flagsLow;
  ctx.frameCount = info.frameCount;
  ctx.recordsFed = 0;
  ctx.outPixels = nullptr;
  return ctx;
}

}  // namespace vellum::test
