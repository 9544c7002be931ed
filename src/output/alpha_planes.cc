// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Writing an alpha picture's luma into byte 3 of packed pixels, and
// premultiplying the colour bytes by it.
#include "output/alpha_planes.h"

#include <cstddef>

namespace vellum {
namespace {

void PremultiplyPixels(uint8_t* px, size_t count) {
  for (size_t i = 0; i < count; ++i, px += 4) {
    const uint32_t a = px[3];
    if (a == 255) continue;
    // 257 / 65536 = 1 / 255 - 1 / 16711680; the product is at most
    // 255 x 254 x 257, well inside 32 bits.
    for (int c = 0; c < 3; ++c) px[c] = static_cast<uint8_t>((px[c] * a * 257u) >> 16);
  }
}

}  // namespace

uint32_t MergeAlpha(const uint8_t* a, int32_t stride, uint8_t* out, uint16_t width, uint16_t height,
                    bool premultiply) {
  if (!a || !out || width == 0 || height == 0 || stride < width) return CONV_INVALID;
  for (size_t row = 0; row < height; ++row) {
    const uint8_t* in = a + row * static_cast<size_t>(stride);
    uint8_t* px = out + row * width * size_t{4};
    for (size_t x = 0; x < width; ++x) px[4 * x + 3] = in[x];
    if (premultiply) PremultiplyPixels(px, width);
  }
  return CONV_DONE;
}

}  // namespace vellum
