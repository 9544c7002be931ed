// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The frame step shared by the locate, the delay walk, the additional-info
// walk and the image decode's feed.
#include "container/next_frame.h"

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

// Reads the FrameRecord at `at`; withDelay: it is an animated frame's first
// record, whose delay is read into *delay.
ResultCode ReadRecord(ByteReader& r, int64_t at, const FramePolicy& policy, bool withDelay,
                      FrameRecordView* record, uint16_t* delay) {
  const int64_t needed =
      withDelay && policy.checkDelayBytes ? kFrameWithDelayBytes : kFrameFixedBytes;
  FrameHead head{};
  if (!r.HasAt(at, needed) || !ReadFrameHead(r, at, &head)) return ERR_SHORT_DATA;
  if (policy.rejectEmptyPayload && head.payloadSize == 0) return ERR_CORRUPT;
  if (policy.rejectHugePayload && head.payloadSize >= kPayloadSizeLimit) return ERR_CORRUPT;
  if (policy.rejectShortSpan && head.Span() < kFrameFixedBytes) return ERR_CORRUPT;
  if (withDelay && policy.readDelay) {
    r.Seek(at + kFrameFixedBytes);
    *delay = r.U16();
    if (policy.checkDelayBytes && r.failed()) return ERR_SHORT_DATA;
  }
  if (policy.checkRecordEnd && head.Span() > r.size() - at) return ERR_SHORT_DATA;
  record->at = at;
  record->payload = r.data() + at + head.payloadOffset;
  record->payloadSize = head.payloadSize;
  record->span = head.Span();
  record->locateAccepts = head.payloadSize != 0 && head.payloadSize < kPayloadSizeLimit;
  return OK;
}

}  // namespace

ResultCode NextFrame(const FrameCursor& cursor, ByteReader& r, int64_t* pos,
                     const FramePolicy& policy, FrameStep* step) {
  *step = FrameStep{};
  for (;;) {
    uint16_t tag = 0;
    if (!ReadTag(r, *pos, &tag)) return ERR_SHORT_DATA;
    if (tag == kTagFrameRecord) break;
    uint16_t length = 0;
    if (!ReadInfoLength(r, *pos, &length)) return ERR_SHORT_DATA;
    if (policy.judgeInfoRecords) {
      if (length == 0) return ERR_CORRUPT;
      if (kInfoHeadBytes + length > r.size() - *pos) return ERR_SHORT_DATA;
    }
    *pos += kInfoHeadBytes + length;
  }

  ResultCode rc = ReadRecord(r, *pos, policy, IsAnimated(cursor), &step->colour, &step->delay);
  if (rc != OK) return rc;
  if (cursor.hasAlpha) {
    uint16_t unused = 0;
    rc = ReadRecord(r, *pos + step->colour.span, policy, false, &step->alpha, &unused);
    if (rc != OK) {
      if (!policy.deferAlphaFault) return rc;
      step->alpha = FrameRecordView{};
      step->alphaResult = ERR_CORRUPT;
      *pos += step->colour.span;
      return OK;
    }
    *pos += step->alpha.span;
  }
  *pos += step->colour.span;
  return OK;
}

}  // namespace vellum
