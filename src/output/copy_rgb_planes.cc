// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Packing of RGB planes into RGB24, BGR24, RGBA or BGRA pixels.
#include "output/copy_rgb_planes.h"

#include <cstddef>

#include "output/convert_routines.h"

namespace vellum {

// Interleaves three full-size planes into packed pixels: one check up front, then a row loop that
// restarts each plane pointer from its own stride, so padding at the end of a plane's rows stays
// out of the output.
uint32_t CopyRgbPlanes(const PicturePlanes& planes, uint8_t* out, uint16_t width, uint16_t height,
                       int32_t withAlpha, int32_t reversed) noexcept {
  if (!planes.y || !planes.u || !planes.v || !out || width == 0 || height == 0 ||
      planes.strideY < width || planes.strideU < width || planes.strideV < width) {
    return CONV_INVALID;
  }
  const size_t bytes = withAlpha ? 4 : 3;
  // Swapping only the outer planes serves both byte orders with one loop. Their strides must swap
  // with them, since y and v may differ in stride.
  const uint8_t* first = reversed ? planes.v : planes.y;
  const uint8_t* last = reversed ? planes.y : planes.v;
  const size_t firstStride = static_cast<size_t>(reversed ? planes.strideV : planes.strideY);
  const size_t lastStride = static_cast<size_t>(reversed ? planes.strideY : planes.strideV);
  const size_t middleStride = static_cast<size_t>(planes.strideU);
  for (size_t row = 0; row < height; ++row) {
    const uint8_t* f = first + row * firstStride;
    const uint8_t* m = planes.u + row * middleStride;
    const uint8_t* l = last + row * lastStride;
    // Output rows follow each other without padding: at width 5 and 3 bytes per pixel, row 2
    // starts at byte 30.
    uint8_t* px = out + row * width * bytes;
    for (size_t x = 0; x < width; ++x, px += bytes) {
      px[0] = f[x];
      px[1] = m[x];
      px[2] = l[x];
      if (withAlpha) px[3] = 255;
    }
  }
  return CONV_DONE;
}

}  // namespace vellum
