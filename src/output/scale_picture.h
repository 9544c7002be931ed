// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Scaling of a decoded YUV picture into a ScratchPicture with the box filter.
#ifndef VELLUM_OUTPUT_SCALE_PICTURE_H_
#define VELLUM_OUTPUT_SCALE_PICTURE_H_

#include <cstdint>

#include "base/plane_picture.h"
#include "base/result_code.h"
#include "output/scratch_picture.h"

namespace vellum {

// Largest source width and height the scaler takes. The 4:2:0 scaler
// declines anything larger; the plane scaler misreads sources taller than
// this (its 16.16 fixed-point row positions overflow), so 4:4:4 sources get
// the same limit.
inline constexpr int32_t kMaxScaleSourceSide = 32768;

// True when a width x height source is within kMaxScaleSourceSide.
[[nodiscard]] bool ScalerTakesSource(int32_t width, int32_t height) noexcept;

// Scales the whole picture (4:2:0 chroma (width / 2) x (height / 2), width
// and height even; 4:4:4 chroma width x height; each plane at its own
// stride) into every sample of *scratch, an allocated picture of the same
// layout: I420Scale for 4:2:0, ScalePlane per plane for 4:4:4, both with
// kFilterBox. ERR_INVALID, with the scratch planes not to be used, when the
// scaler cannot take the source; else OK.
[[nodiscard]] ResultCode ScalePicture(const PlanePicture& source,
                                      const ScratchPicture& scratch) noexcept;

}  // namespace vellum

#endif  // VELLUM_OUTPUT_SCALE_PICTURE_H_
