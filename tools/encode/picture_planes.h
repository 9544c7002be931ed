// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The planes `vellum encode` hands the encoder, made from RGBA pixels.
#ifndef VELLUM_TOOLS_ENCODE_PICTURE_PLANES_H_
#define VELLUM_TOOLS_ENCODE_PICTURE_PLANES_H_

#include "encode/source_image.h"

namespace vellum::tools {

enum class PlaneCoding {
  kYuvVideoRange,  // BT.601, Y 16 to 235
  kYuvFullRange,   // BT.601, Y 0 to 255
  kRgb,            // the planes hold R, G and B in that order (4:4:4 only)
};

// Rows of 8-bit RGB or RGBA pixels in the caller's memory.
struct PixelRows {
  const uint8_t* data = nullptr;
  size_t stride = 0;  // bytes from one row to the next
  uint32_t bytes_per_pixel = 4;  // 3 (R G B) or 4 (R G B A)
  uint32_t width = 0;
  uint32_t height = 0;

  // The pixel at (x, y) with x and y clamped to the picture: the padding of
  // the planes repeats the last column and row.
  const uint8_t* Clamped(uint32_t x, uint32_t y) const;
};

// Picture size of the coded planes for an image of width x height: 4:2:0
// rounds both up to even.
[[nodiscard]] uint32_t PaddedSize(uint32_t size, bool chroma444);

// Converts `pixels` into planes of the padded size; the padding repeats the
// last column and row. 4:2:0 chroma is the rounded mean
// of each 2 x 2 block, whose centre is where the decoder places the sample.
[[nodiscard]] Planes ColourPlanes(const PixelRows& pixels, bool chroma444, PlaneCoding coding);

// The alpha bytes of `pixels` (4 bytes a pixel) as the luma plane of a grey picture (chroma
// 128), padded as above: the decoder takes the alpha value from luma as it
// is, so the plane uses the whole range 0 to 255.
[[nodiscard]] Planes AlphaPlanes(const PixelRows& pixels, bool chroma444);

// The alpha planes of a fully opaque picture of width x height.
[[nodiscard]] Planes OpaquePlanes(uint32_t width, uint32_t height, bool chroma444);

}  // namespace vellum::tools

#endif  // VELLUM_TOOLS_ENCODE_PICTURE_PLANES_H_
