// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Packing of three planes that already hold colour components.
#ifndef VELLUM_OUTPUT_COPY_RGB_PLANES_H_
#define VELLUM_OUTPUT_COPY_RGB_PLANES_H_

#include <cstdint>

#include "base/plane_picture.h"

namespace vellum {

// Interleaves width x height samples of the full-size planes y, u, v (each
// at its own stride, every stride at least width) into packed pixels at out:
// bytes 0, 1, 2 := y, u, v, or v, u, y when `reversed` is non-zero; 4 bytes
// per pixel with byte 3 := 255 when `withAlpha` is non-zero, else 3.
// CONV_INVALID, nothing written, for a null pointer, a zero size or a too
// small stride; else CONV_DONE.
[[nodiscard]] uint32_t CopyRgbPlanes(const PicturePlanes& planes, uint8_t* out, uint16_t width,
                                     uint16_t height, int32_t withAlpha, int32_t reversed) noexcept;

}  // namespace vellum

#endif  // VELLUM_OUTPUT_COPY_RGB_PLANES_H_
