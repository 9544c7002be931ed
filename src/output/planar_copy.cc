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

void CopyPlanarPicture(const uint8_t* y, const uint8_t* u, const uint8_t* v, int32_t pictureWidth,
                       int32_t width, int32_t height, bool chroma444, uint8_t* dest) noexcept {
  const size_t pw = static_cast<size_t>(pictureWidth);
  size_t ew = static_cast<size_t>(width);
  size_t eh = static_cast<size_t>(height);
  if (!chroma444) {
    ew += ew & 1;
    eh += eh & 1;
  }
  const size_t cw = chroma444 ? ew : ew / 2;
  const size_t ch = chroma444 ? eh : eh / 2;
  const size_t cs = chroma444 ? pw : pw / 2;
  CopyPlane(y, pw, ew, eh, dest);
  CopyPlane(u, cs, cw, ch, dest + ew * eh);
  CopyPlane(v, cs, cw, ch, dest + ew * eh + cw * ch);
}

}  // namespace vellum
