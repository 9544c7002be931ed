// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Each upright pixel (x, y) is fetched from the stored picture.
#include "encode/orientation.h"

#include <cstring>

namespace vellum::tools {

// Builds the upright picture in a second buffer and then replaces *rgba, *width and *height
// together; *rgba must hold width x height x 4 bytes on entry. An orientation outside 2 to 8
// leaves all three untouched, so 1 costs nothing.
void ApplyOrientation(int orientation, uint32_t* width, uint32_t* height,
                      std::vector<uint8_t>* rgba) {
  if (orientation < 2 || orientation > 8) {
    return;
  }
  const uint32_t w = *width;
  const uint32_t h = *height;
  const bool swap = orientation >= 5;
  const uint32_t out_w = swap ? h : w;
  const uint32_t out_h = swap ? w : h;
  std::vector<uint8_t> out(rgba->size());
  for (uint32_t y = 0; y < out_h; ++y) {
    for (uint32_t x = 0; x < out_w; ++x) {
      uint32_t sx = x;
      uint32_t sy = y;
      switch (orientation) {
        case 2: sx = w - 1 - x; break;
        case 3: sx = w - 1 - x; sy = h - 1 - y; break;
        case 4: sy = h - 1 - y; break;
        case 5: sx = y; sy = x; break;
        // For a stored 3 x 2 picture the output is 2 x 3, and its pixel (0, 0) comes from stored
        // (0, 1): the bottom left corner moves to the top left.
        case 6: sx = y; sy = h - 1 - x; break;
        case 7: sx = w - 1 - y; sy = h - 1 - x; break;
        default: sx = w - 1 - y; sy = x; break;  // 8
      }
      std::memcpy(out.data() + (static_cast<size_t>(y) * out_w + x) * 4,
                  rgba->data() + (static_cast<size_t>(sy) * w + sx) * 4, 4);
    }
  }
  *rgba = std::move(out);
  *width = out_w;
  *height = out_h;
}

}  // namespace vellum::tools
