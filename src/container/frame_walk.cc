// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The frame locate and the delay-time walk over the frame records.
#include "container/frame_walk.h"

#include <cstdint>

#include "container/byte_reader.h"
#include "container/segment.h"

namespace vellum {

namespace {

// After the header a frame is one FrameRecord, or two in a row when the
// image has an alpha plane (colour record, then alpha record, whose tag is
// not examined). InfoRecords between frames are stepped over and not counted:
//
//   FrameRecord  +0 tag E0 FF, +2 payloadOffset, +3 payloadSize (32 bit),
//                +7 delay (16 bit, first record of an animated frame),
//                payload at +payloadOffset; next segment at +payloadOffset+payloadSize
//   InfoRecord   +0 tag, +2 length (16 bit), body; next segment at +4+length

// Steps over one FrameRecord at *pos as the frame locate does: its fixed
// fields (firstBytes of them) must lie inside, its payloadSize must be
// neither 0 nor from 2^31, and it must end inside the data.
ResultCode LocateStepFrameRecord(ByteReader& r, int64_t* pos, int64_t firstBytes) {
  FrameHead head{};
  if (!r.HasAt(*pos, firstBytes) || !ReadFrameHead(r, *pos, &head)) return ERR_SHORT_DATA;
  if (head.payloadSize == 0 || head.payloadSize >= kPayloadSizeLimit) return ERR_CORRUPT;
  if (head.Span() > r.size() - *pos) return ERR_SHORT_DATA;
  *pos += head.Span();
  return OK;
}

// Steps over one FrameRecord at *pos as the delay walk does: its fixed
// fields must lie inside and it must end inside the data; its lengths are
// not otherwise judged. Reads the delay when `delay` is given.
bool DelayStepFrameRecord(ByteReader& r, int64_t* pos, uint16_t* delay) {
  FrameHead head{};
  const int64_t fixedBytes = delay ? kFrameWithDelayBytes : kFrameFixedBytes;
  if (!r.HasAt(*pos, fixedBytes) || !ReadFrameHead(r, *pos, &head)) return false;
  if (delay) {
    r.Seek(*pos + kFrameFixedBytes);
    *delay = r.U16();
    if (r.failed()) return false;
  }
  if (head.Span() > r.size() - *pos) return false;
  *pos += head.Span();
  return true;
}

// Clears the marks, and the restart points of the image decode, when the
// buffer is shorter than the one they were found in; false then.
bool CheckMarks(FrameCursor* ctx, int32_t size) {
  const bool kept = size >= ctx->frameMarkSize;
  if (!kept) {
    for (int32_t& mark : ctx->frameMarks) mark = 0;
    // The image decode's restart points are offsets too.
    for (int32_t m = 0; m < kFrameMarks; ++m) {
      ctx->restartFirst[m] = 0;
      ctx->restartFirstPos[m] = 0;
      ctx->restartLast[m] = 0;
      ctx->restartLastPos[m] = 0;
    }
  }
  ctx->frameMarkSize = size;
  return kept;
}

// Where a walk for frameIndex may begin: the latest mark not after it, else
// the first frame.
void NearestMark(const FrameCursor& ctx, int32_t frameIndex, int64_t* pos, int32_t* count) {
  for (int32_t m = frameIndex / kFrameMarkSpacing; m > 0; --m) {
    if (ctx.frameMarks[m] != 0) {
      *pos = ctx.frameMarks[m];
      *count = m * kFrameMarkSpacing;
      return;
    }
  }
  *pos = ctx.bodyOffset;
  *count = 0;
}

// Frame `count` begins at pos, every record before it having passed the
// locate's checks.
void NoteFrameStart(FrameCursor* ctx, int32_t count, int64_t pos) {
  if (count % kFrameMarkSpacing != 0 || count / kFrameMarkSpacing >= kFrameMarks) return;
  if (pos <= 0 || pos > INT32_MAX) return;
  ctx->frameMarks[count / kFrameMarkSpacing] = static_cast<int32_t>(pos);
}

// Whether a FrameRecord at pos passes the locate's length checks (the delay
// walk does not judge lengths, but marks only what the locate would accept).
bool LocateAccepts(ByteReader& r, int64_t pos) {
  FrameHead head{};
  return ReadFrameHead(r, pos, &head) && head.payloadSize != 0 &&
         head.payloadSize < kPayloadSizeLimit;
}

}  // namespace

ResultCode LocateFrame(FrameCursor* ctx, const uint8_t* data, int32_t size, int32_t frameIndex) {
  const int32_t limit = IsAnimated(*ctx) ? ctx->frameCount : ctx->stillFrameLimit;
  if (frameIndex < 0 || frameIndex >= limit) return ERR_INVALID;

  if (frameIndex < ctx->walkIndex) {
    ctx->walkPos = ctx->bodyOffset;
    ctx->walkIndex = 0;
  }

  ByteReader r(data, size);
  if (!r.HasAt(ctx->walkPos, kFrameFixedBytes)) return ERR_SHORT_DATA;
  // Records before the walk position, or before a mark, have passed these
  // checks already: start at whichever is later.
  (void)CheckMarks(ctx, size);
  int64_t pos = ctx->walkPos;
  int32_t count = ctx->walkIndex;
  int64_t markPos = 0;
  int32_t markCount = 0;
  NearestMark(*ctx, frameIndex, &markPos, &markCount);
  if (markCount > count) {
    pos = markPos;
    count = markCount;
  }

  // The image decode driver reads the delay of each frame's first record in
  // an animated image without checking again, so those 9 bytes must be here.
  const int64_t firstRecordBytes = IsAnimated(*ctx) ? kFrameWithDelayBytes : kFrameFixedBytes;
  while (count <= frameIndex) {
    uint16_t tag = 0;
    if (!ReadTag(r, pos, &tag)) return ERR_SHORT_DATA;
    if (tag != kTagFrameRecord) {
      uint16_t length = 0;
      if (!ReadInfoLength(r, pos, &length)) return ERR_SHORT_DATA;
      if (length == 0) return ERR_CORRUPT;
      if (kInfoHeadBytes + length > r.size() - pos) return ERR_SHORT_DATA;
      pos += kInfoHeadBytes + length;
      continue;
    }
    ResultCode rc = LocateStepFrameRecord(r, &pos, firstRecordBytes);
    if (rc != OK) return rc;
    if (ctx->hasAlpha) {
      rc = LocateStepFrameRecord(r, &pos, kFrameFixedBytes);
      if (rc != OK) return rc;
    }
    ++count;
    NoteFrameStart(ctx, count, pos);
  }
  return OK;
}

ResultCode WalkDelayTime(FrameCursor* ctx, const uint8_t* data, int32_t size, int32_t frameIndex,
                         int32_t* delay) {
  if (delay == nullptr) return ERR_INVALID;
  if (!IsAnimated(*ctx) || frameIndex < 0 || frameIndex >= ctx->frameCount) {
    *delay = -1;
    return ERR_INVALID;
  }

  ByteReader r(data, size);
  if (!r.HasAt(ctx->bodyOffset, kFrameWithDelayBytes)) {
    *delay = -1;
    return ERR_SHORT_DATA;
  }
  // The same result as a walk from the first frame: the records before a
  // mark or the walk position lie complete and are not rejected by this walk.
  const bool sameData = CheckMarks(ctx, size);
  int64_t pos = 0;
  int32_t count = 0;
  NearestMark(*ctx, frameIndex, &pos, &count);
  if (sameData && ctx->walkIndex > count && ctx->walkIndex <= frameIndex) {
    pos = ctx->walkPos;
    count = ctx->walkIndex;
  }

  // Marks are added only while every record so far would pass the locate.
  bool locateClean = true;
  uint16_t value = 0;
  while (count <= frameIndex) {
    uint16_t tag = 0;
    if (!ReadTag(r, pos, &tag)) {
      *delay = -1;
      return ERR_SHORT_DATA;
    }
    if (tag != kTagFrameRecord) {
      uint16_t length = 0;
      if (!ReadInfoLength(r, pos, &length)) {
        *delay = -1;
        return ERR_SHORT_DATA;
      }
      if (length == 0) return ERR_CORRUPT;  // *delay left as the caller had it
      if (kInfoHeadBytes + length > r.size() - pos) {
        *delay = -1;
        return ERR_SHORT_DATA;
      }
      pos += kInfoHeadBytes + length;
      continue;
    }
    locateClean = locateClean && LocateAccepts(r, pos);
    if (!DelayStepFrameRecord(r, &pos, &value)) {
      *delay = -1;
      return ERR_SHORT_DATA;
    }
    if (ctx->hasAlpha) {
      locateClean = locateClean && r.HasAt(pos, kFrameFixedBytes) && LocateAccepts(r, pos);
      if (!DelayStepFrameRecord(r, &pos, nullptr)) {
        *delay = -1;
        return ERR_SHORT_DATA;
      }
    }
    ++count;
    if (locateClean) NoteFrameStart(ctx, count, pos);
  }
  *delay = value;
  return OK;
}

}  // namespace vellum
