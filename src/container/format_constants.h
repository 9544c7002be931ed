// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The VELLUM container's constants, the one place they are written down: the
// library's reader, the tool's writer and lister, and the tests' file writer
// take them from here. Little-endian throughout.
//
// File: the magic "VELLUM", then tagged segments, each led by a 16-bit tag:
//
//   ImageHeader (tag 0x0015, no length field), offsets after the tag:
//     0  3  flags                3  3  sync A5 80 46
//     6  3  width                9  3  height
//     12 1  version (1)
//     13 2  frame count          with kFlagAnimation only
//     15 2  colour count         with kFlagAnimation only
//     17 3n colour table         with kFlagAnimation only
//
//   FrameRecord (tag 0xFFE0):
//     0 2 tag   2 1 payloadOffset   3 4 payloadSize   7 2 delay (animated)
//     payloadOffset: payloadSize bytes of Annex-B HEVC
//
//   InfoRecord (any other tag):
//     0 2 tag   2 2 length; after the header `length` body bytes follow the
//     4 bytes of head, before it `length` counts the whole segment.
#ifndef VELLUM_CONTAINER_FORMAT_CONSTANTS_H_
#define VELLUM_CONTAINER_FORMAT_CONSTANTS_H_

#include <cstdint>

namespace vellum::format {

inline constexpr uint8_t kMagic[6] = {'V', 'E', 'L', 'L', 'U', 'M'};
inline constexpr int kMagicBytes = 6;
inline constexpr uint16_t kTagImageHeader = 0x0015;
inline constexpr uint16_t kTagFrameRecord = 0xFFE0;
inline constexpr int kTagBytes = 2;

// ImageHeader.
inline constexpr uint8_t kSync[3] = {0xA5, 0x80, 0x46};
inline constexpr uint8_t kVersion = 1;
inline constexpr int kHeaderFixedBytes = 13;    // record bytes after the tag
inline constexpr int kAnimationBlockBytes = 4;  // frame count and colour count
inline constexpr int kColorEntryBytes = 3;

// Header flag bits (24-bit flag word). Bits 0-3 are flagsLow: for a still
// image, the number of frames that may be requested.
inline constexpr uint32_t kFlagsLowMask = 0x0F;
inline constexpr uint32_t kFlagBit4 = 1u << 4;
inline constexpr uint32_t kFlagAlpha = 1u << 5;
inline constexpr uint32_t kFlagAnimation = 1u << 6;
inline constexpr uint32_t kFlag444 = 1u << 7;
inline constexpr uint32_t kFlagRgbPlanes = 1u << 8;
inline constexpr uint32_t kFlagFullRange = 1u << 9;

// FrameRecord and InfoRecord heads.
inline constexpr int kFrameFixedBytes = 7;      // tag, payloadOffset, payloadSize
inline constexpr int kFrameWithDelayBytes = 9;  // the same and the 16-bit delay
inline constexpr int kInfoHeadBytes = 4;        // tag, length

// Limits.
inline constexpr uint32_t kMaxSide = 65535;        // width and height
inline constexpr uint32_t kMaxPublicColors = 256;  // vellumParseHeader refuses more
// payloadSize values from 2^31 on are malformed where a walk says so.
inline constexpr uint32_t kPayloadSizeLimit = 0x80000000u;

}  // namespace vellum::format

#endif  // VELLUM_CONTAINER_FORMAT_CONSTANTS_H_
