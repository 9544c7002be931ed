// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The byte layout of a VELLUM file, as the tool writes and lists it.
#ifndef VELLUM_TOOLS_PACK_CONTAINER_LAYOUT_H_
#define VELLUM_TOOLS_PACK_CONTAINER_LAYOUT_H_

#include <cstddef>
#include <cstdint>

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
inline constexpr uint8_t kMagic[6] = {'V', 'E', 'L', 'L', 'U', 'M'};
inline constexpr uint16_t kHeaderTag = 0x0015;
inline constexpr uint16_t kFrameTag = 0xFFE0;
inline constexpr uint8_t kSync[3] = {0xA5, 0x80, 0x46};
inline constexpr uint8_t kVersion = 1;
inline constexpr size_t kHeaderFixedSize = 13;    // record bytes after the tag
inline constexpr size_t kAnimationBlockSize = 4;  // frame count and colour count
inline constexpr size_t kFrameFixedSize = 7;      // tag, payloadOffset, payloadSize
inline constexpr size_t kFrameWithDelaySize = 9;  // ... and the delay
inline constexpr size_t kInfoFixedSize = 4;       // tag and length

// Header flag bits.
inline constexpr uint32_t kFlagsLowMask = 0x00F;  // still image: frames that may be requested
inline constexpr uint32_t kFlagBit4 = 1u << 4;
inline constexpr uint32_t kFlagAlpha = 1u << 5;
inline constexpr uint32_t kFlagAnimated = 1u << 6;
inline constexpr uint32_t kFlagChroma444 = 1u << 7;
inline constexpr uint32_t kFlagRgbPlanes = 1u << 8;
inline constexpr uint32_t kFlagFullRange = 1u << 9;

// Limits that keep a file readable by the decoder.
inline constexpr uint32_t kMaxDimension = 65535;
inline constexpr size_t kMaxStillFrames = 15;  // flagsLow has 4 bits
inline constexpr size_t kMaxAnimatedFrames = 65535;
inline constexpr size_t kMaxColors = 256;             // vellumParseHeader rejects more
inline constexpr uint64_t kMaxPayload = 0x7FFFFFFF;   // payloadSize from 2^31 is corrupt
inline constexpr uint64_t kMaxFileSize = 0x7FFFFFFF;  // sizes cross the interface as int32
inline constexpr size_t kMaxInfoBody = 0xFFFF;

}  // namespace vellum::tools

#endif  // VELLUM_TOOLS_PACK_CONTAINER_LAYOUT_H_
