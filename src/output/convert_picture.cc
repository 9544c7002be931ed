// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The picture loop over the conversion rows.
#include "output/convert_picture.h"

#include <cstddef>

#include "output/picture_444.h"

namespace vellum {

ConvertFault ConvertPicture(const ConversionRows& rows, PixelLayout layout, int32_t chromaIdc,
                            const PicturePlanes& planes, uint8_t* out, uint16_t width,
                            uint16_t height) noexcept {
  if (!planes.y || !planes.u || !planes.v || !out) return ConvertFault::kNullPointer;
  if (width == 0 || height == 0) return ConvertFault::kEmpty;
  Picture444 picture;
  const ConvertFault prepared = picture.Prepare(chromaIdc, planes, width, height, rows.upsample);
  if (prepared != ConvertFault::kNone) return prepared;
  PixelRow* const pixels = rows.pixels;
  const size_t outStride = static_cast<size_t>(width) * PixelBytes(layout);
  for (size_t row = 0; row < height; ++row) {
    const Picture444::Row in = picture.Next();
    pixels(in.y, in.u, in.v, out + row * outStride, width);
  }
  return ConvertFault::kNone;
}

}  // namespace vellum
