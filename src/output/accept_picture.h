// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Acceptance of a decoded picture that its codec delivered: the checks before
// the output stage, and the verdict they leave. The picture's geometry comes
// from whoever decodes it, through a function handed in with the picture.
#ifndef VELLUM_OUTPUT_ACCEPT_PICTURE_H_
#define VELLUM_OUTPUT_ACCEPT_PICTURE_H_

#include <cstdint>

#include "base/plane_picture.h"
#include "output/output_picture.h"

namespace vellum {

// Size and chroma layout of a decoded picture as its decoder reports them.
struct PictureGeometry {
  int32_t width;
  int32_t height;
  int32_t is444;  // 0 for 4:2:0, 1 for 4:4:4; anything else is refused
};

// Fills *geometry from `source`; false when there is no decoder to ask.
using PictureGeometrySource = bool(const void* source, PictureGeometry* geometry);

// The frame request being served: where its picture goes, which picture it
// takes, and the verdict on it.
struct FrameRequest : OutputTarget {
  int32_t isRequestedFrame;  // 1 while the requested frame's records are being decoded
  int32_t pictureStatus;     // verdict on the last picture delivered: 0, 2, 3 or 5 (the
                             // output ran out of memory)
  // Pictures of the requested frame that were handled, whatever their
  // verdict: tells the driver whether a Decode call delivered a picture.
  // Only grows, modulo 2^32; compared for change only.
  int32_t picturesDelivered;
  // Tag of the record being fed, never 0. Every picture comes with the tag
  // of the Decode call that fed it, so only the picture of this record is
  // taken, not one held back from an earlier record.
  uint32_t recordTag;
};

// Takes one decoded picture of `size` bytes tagged `tag`: drops it unless it
// is the requested frame's picture of the current record, checks it against
// the header and its geometry from geometrySource(source), and writes it to
// the target. Sets pictureStatus to the verdict.
void AcceptPicture(FrameRequest* request, const uint8_t* picture, int32_t size, uint32_t tag,
                   PictureGeometrySource* geometrySource, const void* source) noexcept;

// The same for a picture handed over as planes with their strides (the
// decoder's own planes, read in place): the same drop rule and checks, bar
// the byte count, which planes do not have.
void AcceptPlanes(FrameRequest* request, const PlanePicture& picture, uint32_t tag) noexcept;

}  // namespace vellum

#endif  // VELLUM_OUTPUT_ACCEPT_PICTURE_H_
