// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// SSE2 YUV to RGB conversion: eight-pixel vector rows. Defined only when
// VELLUM_HAVE_SSE2 is 1; call them only on a processor that reports SSE2. A
// conversion over the SSE2 row set sends whole steps of eight pixels through
// the vector row and the last width % 8 pixels of each row through the
// portable row converter.
#ifndef VELLUM_OUTPUT_YUV_TO_RGB_SSE2_H_
#define VELLUM_OUTPUT_YUV_TO_RGB_SSE2_H_

#include <cstdint>

#include "output/yuv_to_rgb.h"

namespace vellum {

// Converts `count` pixels (a positive multiple of 8) of one 4:4:4 row y, u,
// v into packed pixels at out, eight per step. Reads exactly count bytes of
// each input row and writes exactly count x bytes-per-pixel bytes; no
// alignment is needed. Video-range rows give the portable row converters'
// bytes for every input; full-range rows differ in green where
// 88 U' + 183 V' + 128 leaves the signed 16-bit range (see the .cc).
using VectorRow = void(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* out,
                       uint32_t count) noexcept;

VectorRow Rgb24RowVideoSse2;
VectorRow Rgb24RowFullSse2;
VectorRow Bgr24RowVideoSse2;
VectorRow Bgr24RowFullSse2;
VectorRow RgbaRowVideoSse2;
VectorRow RgbaRowFullSse2;
VectorRow BgraRowVideoSse2;
VectorRow BgraRowFullSse2;

}  // namespace vellum

#endif  // VELLUM_OUTPUT_YUV_TO_RGB_SSE2_H_
