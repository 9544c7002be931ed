// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Scaling of a decoded YUV picture with the box filter: into a ScratchPicture
// for packed output, straight into the caller's buffer for planar output.
#ifndef VELLUM_OUTPUT_SCALE_PICTURE_H_
#define VELLUM_OUTPUT_SCALE_PICTURE_H_

#include <cstdint>

#include "base/plane_picture.h"
#include "base/result_code.h"

namespace vellum {

// Largest source width and height the scaler takes. The 4:2:0 scaler
// declines anything larger; the plane scaler misreads sources taller than
// this (its 16.16 fixed-point row positions overflow), so 4:4:4 sources get
// the same limit.
inline constexpr int32_t kMaxScaleSourceSide = 32768;

// True when a width x height source is within kMaxScaleSourceSide.
[[nodiscard]] bool ScalerTakesSource(int32_t width, int32_t height) noexcept;

// Where a scaled picture goes: tightly packed planes of width x height
// samples (Y stride width; chroma stride width / 2 for 4:2:0, width even,
// or width for 4:4:4), as in a ScratchPicture or the planar output layout.
struct ScaleDestination {
  uint8_t* y;
  uint8_t* u;
  uint8_t* v;
  int32_t width;
  int32_t height;
};

// Scales the whole picture (4:2:0 chroma (width / 2) x (height / 2), width
// and height even; 4:4:4 chroma width x height; each plane at its own
// stride) into every sample of `dest`, of the same chroma layout: I420Scale
// for 4:2:0, ScalePlane per plane for 4:4:4, both with kFilterBox.
// ERR_INVALID, with the destination not to be used, when the scaler cannot
// take the source; else OK.
[[nodiscard]] ResultCode ScalePicture(const PlanePicture& source,
                                      const ScaleDestination& dest) noexcept;

}  // namespace vellum

#endif  // VELLUM_OUTPUT_SCALE_PICTURE_H_
