// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Scaling glue over libyuv's I420Scale and ScalePlane.
#include "output/scale_picture.h"

#include <libyuv/scale.h>

#include <cstddef>

namespace vellum {

// Scales a YUV picture through libyuv behind one source size limit shared by both chroma layouts.
// The limit is a separate test so that a caller can run it before allocating a destination;
// ScalePicture applies it again itself.
bool ScalerTakesSource(int32_t width, int32_t height) noexcept {
  return width > 0 && height > 0 && width <= kMaxScaleSourceSide && height <= kMaxScaleSourceSide;
}

ResultCode ScalePicture(const PlanePicture& source, const ScaleDestination& dest) noexcept {
  const int32_t width = source.width;
  const int32_t height = source.height;
  if (!ScalerTakesSource(width, height)) return ERR_INVALID;
  const PicturePlanes& p = source.planes;
  const int32_t tw = dest.width;
  const int32_t th = dest.height;
  if (!source.is444) {
    // The chroma strides are tw / 2, so an even tw is needed: 6 gives chroma rows 3 bytes apart.
    const int r = libyuv::I420Scale(p.y, p.strideY, p.u, p.strideU, p.v, p.strideV, width, height,
                                    dest.y, tw, dest.u, tw / 2, dest.v, tw / 2, tw,
                                    th, libyuv::kFilterBox);
    return r == 0 ? OK : ERR_INVALID;
  }
  // Chroma has luma's size here, so all three planes share the same arguments. Only the size check
  // at the top can refuse a 4:4:4 source.
  libyuv::ScalePlane(p.y, p.strideY, width, height, dest.y, tw, tw, th, libyuv::kFilterBox);
  libyuv::ScalePlane(p.u, p.strideU, width, height, dest.u, tw, tw, th, libyuv::kFilterBox);
  libyuv::ScalePlane(p.v, p.strideV, width, height, dest.v, tw, tw, th, libyuv::kFilterBox);
  return OK;
}

}  // namespace vellum
