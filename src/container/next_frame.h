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
[[nodiscard]] ResultCode NextFrame(const FrameCursor& cursor, ByteReader& r, int64_t* pos,
                                   const FramePolicy& policy, FrameStep* step);

}  // namespace vellum

#endif  // VELLUM_CONTAINER_NEXT_FRAME_H_
