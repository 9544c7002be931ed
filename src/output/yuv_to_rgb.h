// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Portable YUV to packed RGB conversion: the per-row converters.
#ifndef VELLUM_OUTPUT_YUV_TO_RGB_H_
#define VELLUM_OUTPUT_YUV_TO_RGB_H_

#include <cstdint>

#include "output/convert_routines.h"

namespace vellum {

// Pixel formula, BT.601 coefficients scaled by 256, with U' = U - 128 and
// V' = V - 128, all sums in 32 bits, >> an arithmetic shift, clamp to 0..255:
//   video range (Y' = Y - 16):
//     R = (298 Y' + 409 V' + 128) >> 8
//     G = (298 Y' - 100 U' - 208 V' + 128) >> 8
//     B = (298 Y' + 516 U' + 128) >> 8
//   full range (only the chroma term is rounded, then added to Y):
//     R = Y + ((359 V' + 128) >> 8)
//     G = Y - ((183 V' + 88 U' + 128) >> 8)
//     B = Y + ((454 U' + 128) >> 8)

// A row converter: count pixels of one 4:4:4 row, pixel x from y[x], u[x],
// v[x], stored at out + x * bytes per pixel (alpha 255 in 4-byte layouts).
// fullRange non-zero selects full range. CONV_INVALID when y, u or v is null
// (out is not tested; count 0 writes nothing), else CONV_DONE.
using RowConverter = uint32_t(uint16_t count, uint8_t* out, const uint8_t* y, const uint8_t* u,
                              const uint8_t* v, uint8_t fullRange) noexcept;

[[nodiscard]] RowConverter YuvRowToRgb24;  // R G B
[[nodiscard]] RowConverter YuvRowToBgr24;  // B G R
[[nodiscard]] RowConverter YuvRowToRgba;   // R G B 255
[[nodiscard]] RowConverter YuvRowToBgra;   // B G R 255

}  // namespace vellum

#endif  // VELLUM_OUTPUT_YUV_TO_RGB_H_
