// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// PlanePicture: a decoded YUV picture as plane pointers and row strides, the
// form in which pictures pass from the decoder to the output stage without a
// copy.
#ifndef VELLUM_BASE_PLANE_PICTURE_H_
#define VELLUM_BASE_PLANE_PICTURE_H_

#include <cstdint>

namespace vellum {

// Three planes and their row strides in bytes. The pointers address the
// first sample of each plane's visible window; the strides are positive.
struct PicturePlanes {
  const uint8_t* y;
  const uint8_t* u;
  const uint8_t* v;
  int32_t strideY;
  int32_t strideU;
  int32_t strideV;
};

// A width x height picture: chroma planes of (width / 2) x (height / 2)
// samples for 4:2:0 (is444 0), width x height for 4:4:4 (is444 1). Each row
// holds at least its plane's width in samples.
struct PlanePicture {
  PicturePlanes planes;
  int32_t width;
  int32_t height;
  int32_t is444;
};

// Planes whose chroma rows are lumaStride / 2 (4:2:0) or lumaStride (4:4:4)
// bytes apart, as in the codec's picture buffer and the scaled picture.
inline PicturePlanes PlanesFromLumaStride(const uint8_t* y, const uint8_t* u, const uint8_t* v,
                                  int32_t lumaStride, bool chroma444) noexcept {
  const int32_t chromaStride = chroma444 ? lumaStride : lumaStride / 2;
  return {y, u, v, lumaStride, chromaStride, chromaStride};
}

}  // namespace vellum

#endif  // VELLUM_BASE_PLANE_PICTURE_H_
