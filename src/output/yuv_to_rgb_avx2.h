// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// AVX2 YUV to RGB conversion: 32-pixel vector rows. Defined only when
// VELLUM_HAVE_AVX2 is 1; call them only on a processor and system that
// report AVX2 (BestRowSet). A conversion over the AVX2 row set gives the SSE2
// row set's bytes: the pixels up to the last multiple of 16 of each row go
// through the AVX2 row, a remaining step of eight through the SSE2 row, the
// last width % 8 pixels through the portable row converter.
#ifndef VELLUM_OUTPUT_YUV_TO_RGB_AVX2_H_
#define VELLUM_OUTPUT_YUV_TO_RGB_AVX2_H_

#include <cstdint>

#include "output/yuv_to_rgb.h"
#include "output/yuv_to_rgb_sse2.h"

namespace vellum {

// Converts `count` pixels (a positive multiple of 16) of one 4:4:4 row, 32
// per step, with the SSE2 rows' 16-bit lane arithmetic: the bytes of
// the SSE2 vector row of the same layout and range for every input. Reads
// exactly count bytes of each input row and writes exactly count x
// bytes-per-pixel bytes; no alignment is needed.
VectorRow Rgb24RowVideoAvx2;
VectorRow Rgb24RowFullAvx2;
VectorRow Bgr24RowVideoAvx2;
VectorRow Bgr24RowFullAvx2;
VectorRow RgbaRowVideoAvx2;
VectorRow RgbaRowFullAvx2;
VectorRow BgraRowVideoAvx2;
VectorRow BgraRowFullAvx2;

}  // namespace vellum

#endif  // VELLUM_OUTPUT_YUV_TO_RGB_AVX2_H_
