// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The walk from the magic to the image header and the two parses of the
// header record (public and decoder-context variants).
#include "container/header_walk.h"

#include <cstdint>

#include "container/byte_reader.h"
#include "container/segment.h"

namespace vellum {

namespace {

enum class Variant {
  kPublic,   // vellumParseHeader: fields bodyOffset to colorCount, at most 256 colours
  kContext,  // context set-up: also chroma444, rgbPlanes, fullRange; any 16-bit count
};

// Smallest file that can hold the magic, the tag and a still-image record.
constexpr int32_t kMinFileSize = 21;

// ImageHeader record, offsets from the byte after tag 0x0015:
//
//   0  flags (24 bit)       bits 0-3 flagsLow, 4 flagBit4, 5 alpha plane,
//                           6 animation block, 7 4:4:4, 8 RGB planes, 9 full range
//   3  sync 0xA5 0x80 0x46
//   6  width (24 bit)
//   9  height (24 bit)
//  12  version, 1
//  13  frame count (16 bit)     } only with flag bit 6
//  15  colour count (16 bit)    }
//  17  colour table, 3 bytes per entry
constexpr int64_t kFixedRecordBytes = format::kHeaderFixedBytes;
constexpr int64_t kAnimatedRecordBytes = format::kHeaderFixedBytes + format::kAnimationBlockBytes;
// An animated header is read only when this many bytes follow the tag: the
// 17 fixed bytes and 8 more.
constexpr int64_t kAnimatedMinRemaining = 25;

// Parses the header record at rec[0..remaining), remaining >= 13. Writes the
// fields of `info` as it goes (imageType, colorCount and the variant's bit
// fields before the size check; the rest only on success) and the record
// length to *recordLength once it is known.
ResultCode ParseHeaderRecord(const uint8_t* rec, int64_t remaining, HeaderInfo* info,
                             int64_t* recordLength, Variant variant) {
  ByteReader r(rec, remaining);
  const uint32_t flags = r.U24();
  const uint8_t sync0 = r.U8();
  const uint8_t sync1 = r.U8();
  const uint8_t sync2 = r.U8();
  const uint32_t width = r.U24();
  const uint32_t height = r.U24();
  const uint8_t version = r.U8();
  if (r.failed()) return ERR_SHORT_DATA;
  if (sync0 != format::kSync[0] || sync1 != format::kSync[1] || sync2 != format::kSync[2])
    return ERR_CORRUPT;
  if (version != format::kVersion) return ERR_UNSUPPORTED;

  info->imageType = 0;
  int32_t frameCount = 1;
  int64_t length = kFixedRecordBytes;
  if (flags & format::kFlagAnimation) {
    if (remaining < kAnimatedMinRemaining) return ERR_SHORT_DATA;
    frameCount = r.U16();
    const uint16_t colorCount = r.U16();
    if (r.failed()) return ERR_SHORT_DATA;
    info->colorCount = colorCount;
    if (variant == Variant::kPublic && colorCount > format::kMaxPublicColors)
      return ERR_UNSUPPORTED;
    length = kAnimatedRecordBytes + 3 * int64_t{colorCount};
    info->imageType = (flags & format::kFlagAlpha) ? 4 : 3;
  } else if (flags & format::kFlagAlpha) {
    info->imageType = 1;
  }

  if (variant == Variant::kContext) {
    // A clear bit leaves the field as the caller had it (zero at set-up).
    if (flags & format::kFlag444) info->chroma444 = 1;
    if (flags & format::kFlagRgbPlanes) info->rgbPlanes = 1;
    if (flags & format::kFlagFullRange) info->fullRange = 1;
  }

  *recordLength = length;
  if (width > format::kMaxSide || height > format::kMaxSide) return ERR_INVALID;

  info->width = static_cast<int32_t>(width);
  info->height = static_cast<int32_t>(height);
  info->flagBit4 = (flags & format::kFlagBit4) ? 1 : 0;
  info->flagsLow = static_cast<int32_t>(flags & format::kFlagsLowMask);
  info->constantOne = 1;
  info->frameCount = frameCount;
  return OK;
}

// Walks the segments after the magic to tag 0x0015 and parses its record.
// Before the header an InfoRecord's length counts the whole segment.
ResultCode WalkHeader(const uint8_t* data, int32_t size, HeaderInfo* info, Variant variant) {
  if (data == nullptr || size < kMinFileSize) return ERR_SHORT_DATA;
  ByteReader r(data, size);
  if (!HasMagic(r)) return ERR_CORRUPT;

  // Invariant at the top of the loop: at least 3 bytes lie at pos.
  int64_t pos = kMagicSize;
  for (;;) {
    uint16_t tag = 0;
    if (!ReadTag(r, pos, &tag)) return ERR_SHORT_DATA;

    if (tag == kTagImageHeader) {
      const int64_t recordStart = pos + kTagBytes;
      const int64_t remaining = r.size() - recordStart;
      if (remaining < kFixedRecordBytes) {
        info->bodyOffset = -1;
        return ERR_SHORT_DATA;
      }
      int64_t length = 0;
      const ResultCode rc =
          ParseHeaderRecord(data + recordStart, remaining, info, &length, variant);
      if (rc != OK) {
        info->bodyOffset = -1;
        return rc;
      }
      // The colour table need not have arrived yet, but an offset past what
      // a 32-bit size can reach can never be complete.
      if (length > INT32_MAX - recordStart) {
        info->bodyOffset = -1;
        return ERR_SHORT_DATA;
      }
      info->bodyOffset = static_cast<int32_t>(recordStart + length);
      return OK;
    }

    int64_t next = 0;
    if (tag == kTagFrameRecord) {
      FrameHead head{};
      if (!ReadFrameHead(r, pos, &head)) return ERR_SHORT_DATA;
      if (head.Span() < kFrameFixedBytes) return ERR_CORRUPT;
      next = pos + head.Span();
    } else {
      uint16_t length = 0;
      if (!ReadInfoLength(r, pos, &length)) return ERR_SHORT_DATA;
      if (length <= 2) return ERR_CORRUPT;
      next = pos + length;
    }
    // No room for another segment's tag and a byte: no header in the data.
    if (next >= r.size() - 2) return ERR_INVALID;
    pos = next;
  }
}

}  // namespace

ResultCode WalkHeaderPublic(const uint8_t* data, int32_t size, HeaderInfo* info) {
  return WalkHeader(data, size, info, Variant::kPublic);
}

ResultCode WalkHeaderContext(const uint8_t* data, int32_t size, HeaderInfo* info) {
  return WalkHeader(data, size, info, Variant::kContext);
}

}  // namespace vellum
