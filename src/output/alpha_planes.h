// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The alpha-plane writer of 4-byte pixels, premultiplying or not.
#ifndef VELLUM_OUTPUT_ALPHA_PLANES_H_
#define VELLUM_OUTPUT_ALPHA_PLANES_H_

#include "output/convert_routines.h"

namespace vellum {

// The alpha-plane writer (AlphaRoutine) of every table. With `premultiply`,
// each of bytes 0 to 2 (value c) of every pixel whose alpha a is below 255
// := (c x a x 257) >> 16, which is c x a / 255 rounded down, one lower where
// c x a is a non-zero multiple of 255; pixels with alpha 255 stay. u and v of
// the alpha picture are not read. CONV_INVALID, nothing written, for a null a
// or out, a zero size or a stride below width; else CONV_DONE.
[[nodiscard]] AlphaRoutine MergeAlpha;

}  // namespace vellum

#endif  // VELLUM_OUTPUT_ALPHA_PLANES_H_
