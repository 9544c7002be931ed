// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The byte layout of a VELLUM file, as the tool writes and lists it.
#ifndef VELLUM_TOOLS_PACK_CONTAINER_LAYOUT_H_
#define VELLUM_TOOLS_PACK_CONTAINER_LAYOUT_H_

#include <cstddef>
#include <cstdint>

#include "container/format_constants.h"

namespace vellum::tools {

// File: "VELLUM", then tagged segments, little-endian throughout.
//
//   ImageHeader (tag 0x0015, no length field), offsets after the tag:
//     0  3  flags                3  3  sync A5 80 46
//     6  3  width                9  3  height
//     12 1  version (1)
//     13 2  frame count          with flag bit 6 only
//     15 2  colour count         with flag bit 6 only
//     17 3n colour table         with flag bit 6 only
//
//   FrameRecord (tag 0xFFE0):
//     0 2 tag   2 1 payloadOffset   3 4 payloadSize   7 2 delay (animated)
//     payloadOffset: payloadSize bytes of Annex-B HEVC
//
//   InfoRecord (any other tag) after the header:
//     0 2 tag   2 2 length   4 length bytes of body
//   before the header `length` counts the whole segment instead.
// The container's constants (container/format_constants.h, where the layout
// is drawn) under the tool's names and types.
using format::kMagic;
inline constexpr uint16_t kHeaderTag = format::kTagImageHeader;
inline constexpr uint16_t kFrameTag = format::kTagFrameRecord;
using format::kSync;
using format::kVersion;
inline constexpr size_t kHeaderFixedSize = format::kHeaderFixedBytes;
inline constexpr size_t kAnimationBlockSize = format::kAnimationBlockBytes;
inline constexpr size_t kFrameFixedSize = format::kFrameFixedBytes;
inline constexpr size_t kFrameWithDelaySize = format::kFrameWithDelayBytes;
inline constexpr size_t kInfoFixedSize = format::kInfoHeadBytes;

// Header flag bits.
using format::kFlagAlpha;
using format::kFlagBit4;
using format::kFlagFullRange;
using format::kFlagRgbPlanes;
using format::kFlagsLowMask;
inline constexpr uint32_t kFlagAnimated = format::kFlagAnimation;
inline constexpr uint32_t kFlagChroma444 = format::kFlag444;

// Limits that keep a file readable by the decoder.
inline constexpr uint32_t kMaxDimension = format::kMaxSide;
inline constexpr size_t kMaxStillFrames = format::kFlagsLowMask;  // flagsLow has 4 bits
inline constexpr size_t kMaxAnimatedFrames = 65535;
inline constexpr size_t kMaxColors = format::kMaxPublicColors;
inline constexpr uint64_t kMaxPayload = format::kPayloadSizeLimit - 1;  // from 2^31 corrupt
inline constexpr uint64_t kMaxFileSize = 0x7FFFFFFF;  // sizes cross the interface as int32
inline constexpr size_t kMaxInfoBody = 0xFFFF;

}  // namespace vellum::tools

#endif  // VELLUM_TOOLS_PACK_CONTAINER_LAYOUT_H_
