// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// A DecodeContext filled from a parsed header the way creation and set-up
// fill it, without a codec, for tests of the walks that need a context.
#ifndef VELLUM_TESTS_SUPPORT_CONTEXT_FROM_HEADER_H_
#define VELLUM_TESTS_SUPPORT_CONTEXT_FROM_HEADER_H_

#include "decode_context.h"
#include "vellum/vellumDecoder.h"

namespace vellum::test {

// `info` as the context variant of the header walk left it. Every field not
// named here is zero (codec and colorMap null): flagBit4, imageType, hasAlpha
// (imageType when 1 or 4, else 0), codedWidth, codedHeight, chroma444,
// rgbPlanes, fullRange, bodyOffset, walkPos (= bodyOffset), walkIndex 0,
// stillFrameLimit (= flagsLow), frameCount, outFormat 1.
DecodeContext ContextFromHeader(const HeaderInfo& info);

}  // namespace vellum::test

#endif  // VELLUM_TESTS_SUPPORT_CONTEXT_FROM_HEADER_H_
