// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// DecodeContext: what a decoder handle points at. It ties one file's header
// facts, the codec that decodes its bitstreams, the output request of the
// current decode, the walk position through the frames and the colour map
// handed out to the caller. It holds offsets into the file, never pointers.
#ifndef VELLUM_API_DECODE_CONTEXT_H_
#define VELLUM_API_DECODE_CONTEXT_H_

#include <cstdint>

#include "output/convert_routines.h"
#include "vellumCodec.h"
#include "vellumDecoder.h"

namespace vellum {

// Frames that the walks remember the start of: every 64th, up to the last
// frame an image can have (frameCount is 16 bits).
inline constexpr int32_t kFrameMarkSpacing = 64;
inline constexpr int32_t kFrameMarks = 65536 / kFrameMarkSpacing;
// Parameter-set bytes the context keeps to compare records by.
inline constexpr int32_t kParamSetBytes = 512;

struct DecodeContext {
  VCodec* codec;        // owned H265Dec; null until set-up creates it
  int32_t flagBit4;     // header flag bit 4; nothing acts on it
  int32_t codedWidth;   // image width from the header
  int32_t codedHeight;  // image height from the header
  int32_t outWidth;     // request of the current decode
  int32_t outHeight;
  int32_t imageType;         // 0, 1, 3 or 4
  int32_t hasAlpha;          // imageType when it is 1 or 4, else 0
  int32_t recordsFed;        // frame-record payloads handed to the codec, colour and alpha alike
  ColorMap* colorMap;        // owned; last map built by the colour-map reader, or null
  int32_t outFormat;         // OutputFormat of the current decode; 1 at creation
  DecodeCallback callback;   // the picture callback registered with the codec
  int32_t callbackWord;      // third argument given to SetCallback: 0
  uint8_t* outPixels;        // caller's buffer during one decode call
  OpenParams openParams;     // passed to Open: word 1 = 320, word 2 = 240, others 0
  int32_t walkPos;           // offset of the next segment to read
  int32_t walkIndex;         // frame whose records start at walkPos
  int32_t stillFrameLimit;   // header flagsLow: frames that a still image may be asked for
  int32_t frameCount;        // header frameCount
  int32_t bodyOffset;        // offset of the first segment after the image header
  int32_t isRequestedFrame;  // 1 while the requested frame's records are being decoded
  int32_t chroma444;         // header flag bit 7
  int32_t rgbPlanes;         // header flag bit 8
  int32_t fullRange;         // header flag bit 9
  int32_t pictureStatus;     // verdict of the picture callback: 0, 2 or 3
  ConvertTable convertTable;
  // Pictures of the requested frame that the callback has handled, whatever
  // its verdict: tells the driver whether a Decode call delivered a picture.
  int32_t picturesDelivered;
  // Tag of the record being fed, never 0. The codec hands every picture over
  // with the tag of the Decode call that fed it, so the callback takes only
  // the picture of this record, not one held back from an earlier record.
  uint32_t recordTag;
  // frameMarks[m]: offset where frame m * kFrameMarkSpacing begins (after the
  // previous frame's last record), or 0 when no walk has passed it yet. Every
  // record before a mark passed the frame locate's checks, in a buffer of at
  // least frameMarkSize bytes; a shorter buffer clears the marks. They let the
  // walks start near the frame asked for instead of at the first frame.
  int32_t frameMarks[kFrameMarks];
  int32_t frameMarkSize;
  // Where a replay may start instead of the first frame (restart_points.h):
  // the first and the last frame of marks bucket m found with IDR pictures
  // only in its records, and the offsets of those records; 0 when none.
  // Cleared with the frame marks.
  int32_t restartFirst[kFrameMarks];
  int32_t restartFirstPos[kFrameMarks];
  int32_t restartLast[kFrameMarks];
  int32_t restartLastPos[kFrameMarks];
  // The parameter-set units of the first record fed that had any, and
  // whether a record with others, or with too many to keep, was fed since.
  uint8_t paramSets[kParamSetBytes];
  int32_t paramSetsSize;
  int32_t paramSetsDiffer;
};

}  // namespace vellum

#endif  // VELLUM_API_DECODE_CONTEXT_H_
