// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// What each walk over the frame records accepts. The walks share one step
// (NextFrame) and differ only in these rules; a rule changes here, for the
// walk it belongs to, and nowhere else.
#ifndef VELLUM_CONTAINER_FRAME_POLICIES_H_
#define VELLUM_CONTAINER_FRAME_POLICIES_H_

namespace vellum {

struct FramePolicy {
  // InfoRecords between frames: a length of 0 is corrupt and the body must
  // end inside the data. Otherwise only their head must be readable.
  bool judgeInfoRecords = false;
  // In an animated image the first record's 9 bytes, delay included, must
  // lie inside; otherwise its 7 fixed bytes.
  bool checkDelayBytes = false;
  // In an animated image the first record's delay is read (as found, when
  // its bytes are not checked).
  bool readDelay = false;
  // A payloadSize of 0 is corrupt.
  bool rejectEmptyPayload = false;
  // A payloadSize of 2^31 or more is corrupt.
  bool rejectHugePayload = false;
  // A record shorter than its 7 fixed bytes (payloadOffset + payloadSize) is
  // corrupt.
  bool rejectShortSpan = false;
  // Each record must end inside the data.
  bool checkRecordEnd = false;
  // A fault of the alpha record does not stop the step: the colour record is
  // returned and the fault is reported beside it, for a walk that acts on
  // the colour record before it looks at the alpha record.
  bool deferAlphaFault = false;
};

// The frame locate: everything through the requested frame must be complete
// and well formed, so the image decode can trust it.
inline constexpr FramePolicy kLocatePolicy{.judgeInfoRecords = true,
                                           .checkDelayBytes = true,
                                           .rejectEmptyPayload = true,
                                           .rejectHugePayload = true,
                                           .checkRecordEnd = true};

// The delay walk: records must lie inside; their lengths are not judged.
inline constexpr FramePolicy kDelayPolicy{
    .judgeInfoRecords = true, .checkDelayBytes = true, .readDelay = true, .checkRecordEnd = true};

// The additional-info walk's step over the frames between InfoRecords.
inline constexpr FramePolicy kInfoPolicy{
    .rejectHugePayload = true, .rejectShortSpan = true, .checkRecordEnd = true};

// The image decode's feed, over records the locate has checked: only what
// decides where the payloads are is read, and a huge payloadSize still stops
// it. Each record must still end inside the data, since the locate may have
// started at a mark left by a call that passed other bytes of the same size.
inline constexpr FramePolicy kFeedPolicy{.readDelay = true,
                                         .rejectHugePayload = true,
                                         .checkRecordEnd = true,
                                         .deferAlphaFault = true};

}  // namespace vellum

#endif  // VELLUM_CONTAINER_FRAME_POLICIES_H_
