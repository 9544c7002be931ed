// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// DecodeContext: what a decoder handle points at. It composes the state each
// part owns: the container's frame cursor and colour map, the output's target
// and delivery, and the codec that decodes the file's bitstreams with what
// its set-up handed it. It holds offsets into the file, never pointers.
#ifndef VELLUM_API_DECODE_CONTEXT_H_
#define VELLUM_API_DECODE_CONTEXT_H_

#include <cstdint>

#include "container/color_map.h"
#include "container/frame_cursor.h"
#include "output/accept_picture.h"
#include "vellum/vellumCodec.h"
#include "vellum/vellumDecoder.h"

namespace vellum {

// Parameter-set bytes the context keeps to compare records by.
inline constexpr int32_t kParamSetBytes = 512;

// The container's part (FrameCursor: imageType, hasAlpha, recordsFed,
// walkPos, walkIndex, stillFrameLimit, frameCount, bodyOffset and the frame
// marks; OwnedColorMap: colorMap) and the output's (FrameRequest: outWidth,
// outHeight, outFormat, outPixels, codedWidth, codedHeight, chroma444,
// rgbPlanes, fullRange, convertTable, isRequestedFrame, pictureStatus and
// the delivery counters), with the codec and its set-up here.
struct DecodeContext : FrameCursor, OwnedColorMap, FrameRequest {
  VCodec* codec;            // owned H265Dec; null until set-up creates it
  int32_t flagBit4;         // header flag bit 4; nothing acts on it
  DecodeCallback callback;  // the picture callback registered with the codec
  int32_t callbackWord;     // third argument given to SetCallback: 0
  OpenParams openParams;    // passed to Open: word 1 = 320, word 2 = 240, others 0
  // The parameter-set units of the first record fed that had any, and
  // whether a record with others, or with too many to keep, was fed since.
  uint8_t paramSets[kParamSetBytes];
  int32_t paramSetsSize;
  int32_t paramSetsDiffer;
  // The records the decoder's reference pictures may come from: those fed since the last
  // record of IDR pictures only (or since creation). chainTag is the tag that record was fed
  // under; a picture whose tag is not before it counts in picturesInChain. chainBroken: a
  // record of the chain failed, or the chain began with a replay that no IDR record started.
  uint32_t chainTag;
  int32_t recordsInChain;
  int32_t picturesInChain;
  int32_t chainBroken;
};

// Counts a picture of tag `tag` for the chain.
inline void CountChainPicture(DecodeContext* ctx, uint32_t tag) {
  if (tag - ctx->chainTag < 0x80000000u && ctx->picturesInChain < INT32_MAX) {
    ++ctx->picturesInChain;
  }
}

}  // namespace vellum

#endif  // VELLUM_API_DECODE_CONTEXT_H_
