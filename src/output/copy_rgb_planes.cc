// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Packing of RGB planes into RGB24, BGR24, RGBA or BGRA pixels.
#include "output/copy_rgb_planes.h"

#include <cstddef>

#include "output/convert_routines.h"

namespace vellum {

uint32_t CopyRgbPlanes(const uint8_t* p0, const uint8_t* p1, const uint8_t* p2, uint8_t* out,
                       uint16_t width, uint16_t height, int32_t withAlpha, int32_t reversed,
                       int32_t stride) noexcept {
  if (!p0 || !p1 || !p2 || !out || width == 0 || height == 0 || stride < width) {
    return CONV_INVALID;
  }
  const size_t bytes = withAlpha ? 4 : 3;
  const uint8_t* first = reversed ? p2 : p0;
  const uint8_t* last = reversed ? p0 : p2;
  for (size_t row = 0; row < height; ++row) {
    const size_t in = row * static_cast<size_t>(stride);
    uint8_t* px = out + row * width * bytes;
    for (size_t x = 0; x < width; ++x, px += bytes) {
      px[0] = first[in + x];
      px[1] = p1[in + x];
      px[2] = last[in + x];
      if (withAlpha) px[3] = 255;
    }
  }
  return CONV_DONE;
}

}  // namespace vellum
