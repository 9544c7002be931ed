// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Scaling glue over libyuv's I420Scale and ScalePlane.
#include "output/scale_picture.h"

#include <libyuv/scale.h>

#include <cstddef>

namespace vellum {

bool ScalerTakesSource(int32_t width, int32_t height) noexcept {
  return width > 0 && height > 0 && width <= kMaxScaleSourceSide && height <= kMaxScaleSourceSide;
}

ResultCode ScalePicture(bool chroma444, const uint8_t* y, const uint8_t* u, const uint8_t* v,
                        int32_t width, int32_t height, const ScratchPicture& scratch) noexcept {
  if (!ScalerTakesSource(width, height)) return ERR_INVALID;
  const int32_t tw = scratch.width();
  const int32_t th = scratch.height();
  if (!chroma444) {
    const int r =
        libyuv::I420Scale(y, width, u, width / 2, v, width / 2, width, height, scratch.y(), tw,
                          scratch.u(), tw / 2, scratch.v(), tw / 2, tw, th, libyuv::kFilterBox);
    return r == 0 ? OK : ERR_INVALID;
  }
  libyuv::ScalePlane(y, width, width, height, scratch.y(), tw, tw, th, libyuv::kFilterBox);
  libyuv::ScalePlane(u, width, width, height, scratch.u(), tw, tw, th, libyuv::kFilterBox);
  libyuv::ScalePlane(v, width, width, height, scratch.v(), tw, tw, th, libyuv::kFilterBox);
  return OK;
}

}  // namespace vellum
