// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Segment tags, fixed field sizes and the shared reads of segment heads.
#ifndef VELLUM_CONTAINER_SEGMENT_H_
#define VELLUM_CONTAINER_SEGMENT_H_

#include <cstdint>

#include "container/byte_reader.h"
#include "container/format_constants.h"

namespace vellum {

// The segment constants (format_constants.h, where the layout is drawn) in
// the walks' types.
using format::kMagic;
inline constexpr int64_t kMagicSize = format::kMagicBytes;
using format::kTagFrameRecord;
using format::kTagImageHeader;
inline constexpr int64_t kTagBytes = format::kTagBytes;
inline constexpr int64_t kFrameFixedBytes = format::kFrameFixedBytes;
inline constexpr int64_t kFrameWithDelayBytes = format::kFrameWithDelayBytes;
inline constexpr int64_t kInfoHeadBytes = format::kInfoHeadBytes;
using format::kPayloadSizeLimit;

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
