// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Copy of a picture's planes into the planar YUV output layout.
#include "output/planar_copy.h"

#include <cstddef>
#include <cstring>

namespace vellum {
namespace {

void CopyPlane(const uint8_t* src, size_t srcStride, size_t width, size_t height, uint8_t* dst) {
  if (srcStride == width) {
    std::memcpy(dst, src, width * height);
    return;
  }
  for (size_t row = 0; row < height; ++row) {
    std::memcpy(dst + row * width, src + row * srcStride, width);
  }
}

}  // namespace

void CopyPlanarPicture(const PicturePlanes& planes, int32_t width, int32_t height, bool chroma444,
                       uint8_t* dest) noexcept {
  size_t ew = static_cast<size_t>(width);
  size_t eh = static_cast<size_t>(height);
  if (!chroma444) {
    ew += ew & 1;
    eh += eh & 1;
  }
  const size_t cw = chroma444 ? ew : ew / 2;
  const size_t ch = chroma444 ? eh : eh / 2;
  CopyPlane(planes.y, static_cast<size_t>(planes.strideY), ew, eh, dest);
  CopyPlane(planes.u, static_cast<size_t>(planes.strideU), cw, ch, dest + ew * eh);
  CopyPlane(planes.v, static_cast<size_t>(planes.strideV), cw, ch, dest + ew * eh + cw * ch);
}

}  // namespace vellum
