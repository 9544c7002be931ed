// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The one picture loop of the YUV to RGB conversion: 4:2:0 row pairs with
// their upsampled chroma, or 4:4:4 rows, through a table of row functions.
#ifndef VELLUM_OUTPUT_CONVERT_PICTURE_H_
#define VELLUM_OUTPUT_CONVERT_PICTURE_H_

#include <cstdint>

#include "base/plane_picture.h"
#include "output/conversion_rows.h"
#include "output/convert_routines.h"

namespace vellum {

// Converts width x height pixels of `planes` (chromaIdc CHROMA_420 or
// CHROMA_444, each plane at its own stride: the luma stride at least width,
// the chroma strides at least (width + 1) / 2 for 4:2:0 or width for 4:4:4)
// into packed pixels of `layout` at out, row by row through `rows`. Nothing
// is written unless the result is kNone.
[[nodiscard]] ConvertFault ConvertPicture(const ConversionRows& rows, PixelLayout layout,
                                          int32_t chromaIdc, const PicturePlanes& planes,
                                          uint8_t* out, uint16_t width, uint16_t height) noexcept;

}  // namespace vellum

#endif  // VELLUM_OUTPUT_CONVERT_PICTURE_H_
