// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The additional-info walk: finds a tagged InfoRecord after the image header.
#include "container/additional_info.h"

#include <cstdint>

#include "container/byte_reader.h"
#include "container/next_frame.h"
#include "container/segment.h"

namespace vellum {

// Every segment from bodyOffset to the end of the data is searched, frames
// included; the tag comparison comes first, so any 16-bit tag can be asked
// for. InfoRecord after the header: +0 tag, +2 length (16 bit), +4 body.
ResultCode WalkAdditionalInfo(const FrameCursor* ctx, const uint8_t* data, int32_t size,
                              uint32_t tag, uint8_t** infoData, int32_t* infoSize) {
  ByteReader r(data, size);
  int64_t pos = ctx->bodyOffset;
  if (!r.HasAt(pos, kFrameFixedBytes)) {
    *infoData = nullptr;
    return ERR_SHORT_DATA;
  }

  while (pos < r.size()) {
    uint16_t segmentTag = 0;
    uint16_t length = 0;
    if (!r.HasAt(pos, kInfoHeadBytes)) return ERR_INVALID;
    if (!ReadTag(r, pos, &segmentTag)) return ERR_INVALID;

    if (uint32_t{segmentTag} == tag) {
      if (!ReadInfoLength(r, pos, &length)) return ERR_INVALID;
      if (kInfoHeadBytes + length > r.size() - pos) return ERR_SHORT_DATA;
      // The record stays in the caller's buffer; the interface hands out a
      // mutable pointer into it.
      *infoData = const_cast<uint8_t*>(data + pos + kInfoHeadBytes);
      *infoSize = length;
      return OK;
    }

    if (segmentTag == kTagFrameRecord) {
      FrameStep step;
      const ResultCode rc = NextFrame<kInfoPolicy>(*ctx, r, &pos, &step);
      if (rc != OK) return rc;
      continue;
    }

    if (!ReadInfoLength(r, pos, &length)) return ERR_INVALID;
    if (length == 0) return ERR_INVALID;
    if (kInfoHeadBytes + length > r.size() - pos) return ERR_SHORT_DATA;
    pos += kInfoHeadBytes + length;
  }
  return ERR_INVALID;
}

}  // namespace vellum
