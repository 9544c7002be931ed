// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Segment tags, fixed field sizes and the shared reads of segment heads.
#ifndef VELLUM_CONTAINER_SEGMENT_H_
#define VELLUM_CONTAINER_SEGMENT_H_

#include <cstdint>

#include "container/byte_reader.h"

namespace vellum {

// A file is the magic "VELLUM" followed by segments, each led by a 16-bit
// little-endian tag:
//
//   tag 0x0015  ImageHeader  the header record follows the tag directly
//   tag 0xFFE0  FrameRecord  +2 payloadOffset (8 bit), +3 payloadSize (32 bit),
//                            +7 delay (16 bit); payloadOffset + payloadSize long
//   other       InfoRecord   +2 length (16 bit); before the header the whole
//                            segment is `length` long, after it the body is
//                            `length` long and follows the 4 bytes of head
inline constexpr uint8_t kMagic[6] = {'V', 'E', 'L', 'L', 'U', 'M'};
inline constexpr int64_t kMagicSize = 6;
inline constexpr uint16_t kTagImageHeader = 0x0015;
inline constexpr uint16_t kTagFrameRecord = 0xFFE0;

inline constexpr int64_t kTagBytes = 2;
inline constexpr int64_t kFrameFixedBytes = 7;      // tag, payloadOffset, payloadSize
inline constexpr int64_t kFrameWithDelayBytes = 9;  // the same and the 16-bit delay
inline constexpr int64_t kInfoHeadBytes = 4;        // tag, length

// payloadSize values from 2^31 on are malformed where a walk says so.
inline constexpr uint32_t kPayloadSizeLimit = 0x80000000u;

// Whether data[0..size) starts with the magic; false when it is shorter.
inline bool HasMagic(ByteReader r) {
  if (!r.Seek(0) || !r.Has(kMagicSize)) return false;
  for (uint8_t byte : kMagic) {
    if (r.U8() != byte) return false;
  }
  return true;
}

// The length fields of a FrameRecord.
struct FrameHead {
  uint8_t payloadOffset;
  uint32_t payloadSize;
  // Bytes from the record's tag to the next segment; at most 2^32 + 254.
  int64_t Span() const { return int64_t{payloadOffset} + int64_t{payloadSize}; }
};

// Reads the FrameRecord fields at offset `at`; false when its 7 fixed bytes
// do not lie inside the reader's data.
inline bool ReadFrameHead(ByteReader& r, int64_t at, FrameHead* head) {
  if (!r.HasAt(at, kFrameFixedBytes)) return false;
  r.Seek(at + kTagBytes);
  head->payloadOffset = r.U8();
  head->payloadSize = r.U32();
  return !r.failed();
}

// The 16-bit tag at `at`; false when its 2 bytes do not lie inside.
inline bool ReadTag(ByteReader& r, int64_t at, uint16_t* tag) {
  if (!r.HasAt(at, kTagBytes)) return false;
  r.Seek(at);
  *tag = r.U16();
  return !r.failed();
}

// The 16-bit length of the InfoRecord at `at`; false when its 4 head bytes do
// not lie inside.
inline bool ReadInfoLength(ByteReader& r, int64_t at, uint16_t* length) {
  if (!r.HasAt(at, kInfoHeadBytes)) return false;
  r.Seek(at + kTagBytes);
  *length = r.U16();
  return !r.failed();
}

}  // namespace vellum

#endif  // VELLUM_CONTAINER_SEGMENT_H_
