// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The one step of every walk over the frames: from a segment offset, over
// any InfoRecords, through the next frame's colour record and, in an image
// with an alpha plane, its alpha record.
#ifndef VELLUM_CONTAINER_NEXT_FRAME_H_
#define VELLUM_CONTAINER_NEXT_FRAME_H_

#include <cstdint>

#include "base/result_code.h"
#include "container/byte_reader.h"
#include "container/frame_cursor.h"
#include "container/frame_policies.h"
#include "container/segment.h"

namespace vellum {

// One FrameRecord as a step found it.
struct FrameRecordView {
  int64_t at;              // offset of its tag
  const uint8_t* payload;  // its payloadSize bytes at payloadOffset from the tag
  uint32_t payloadSize;
  int64_t span;  // from the tag to the next segment
  // Whether the frame locate would take its lengths (payloadSize neither 0
  // nor from 2^31).
  bool locateAccepts;
};

struct FrameStep {
  FrameRecordView colour;
  FrameRecordView alpha;  // all zero in an image without an alpha plane
  uint16_t delay;         // the first record's delay field in an animated image, else 0
  // OK, or the alpha record's fault under a policy that defers it (then
  // `alpha` is all zero).
  ResultCode alphaResult;
};

// Steps from *pos over InfoRecords (moving *pos past each) to the next
// frame and reads its records under `policy`. On OK *pos is past the frame's
// last record; on a fault it stands at the segment that failed (the frame's
// first record when a record was at fault). Results: OK; ERR_SHORT_DATA for
// a segment head that is not readable or a record or body that does not end
// inside the data; ERR_CORRUPT for lengths the policy rejects.
// A template on the policy, defined here, so that every walk gets the step
// compiled for its own rules, each a constant.
template <const FramePolicy& kPolicy>
[[nodiscard]] inline ResultCode NextFrame(const FrameCursor& cursor, ByteReader& r, int64_t* pos,
                                          FrameStep* step);

namespace next_frame_detail {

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
template <const FramePolicy& policy>
[[gnu::always_inline]] inline ResultCode ReadRecord(ByteReader& r, int64_t at, bool withDelay,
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

}  // namespace next_frame_detail

template <const FramePolicy& kPolicy>
[[gnu::always_inline]] inline ResultCode NextFrame(const FrameCursor& cursor, ByteReader& r,
                                                   int64_t* pos, FrameStep* step) {
  using next_frame_detail::ReadRecord;
  constexpr const FramePolicy& policy = kPolicy;
  // Field by field: a whole-record clear costs more than the step itself.
  step->delay = 0;
  step->alphaResult = OK;
  step->alpha.at = 0;
  step->alpha.payload = nullptr;
  step->alpha.payloadSize = 0;
  step->alpha.span = 0;
  step->alpha.locateAccepts = false;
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

  ResultCode rc = ReadRecord<kPolicy>(r, *pos, IsAnimated(cursor), &step->colour, &step->delay);
  if (rc != OK) return rc;
  if (cursor.hasAlpha) {
    uint16_t unused = 0;
    rc = ReadRecord<kPolicy>(r, *pos + step->colour.span, false, &step->alpha, &unused);
    if (rc != OK) {
      if (!policy.deferAlphaFault) return rc;
      step->alpha.at = 0;
      step->alpha.payload = nullptr;
      step->alpha.payloadSize = 0;
      step->alpha.span = 0;
      step->alpha.locateAccepts = false;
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

#endif  // VELLUM_CONTAINER_NEXT_FRAME_H_
