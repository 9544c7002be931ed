// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The alpha-plane writers and the premultiplier of 4-byte pixels.
#ifndef VELLUM_OUTPUT_ALPHA_PLANES_H_
#define VELLUM_OUTPUT_ALPHA_PLANES_H_

#include "output/convert_routines.h"

namespace vellum {

// Byte 3 of each of the width x height 4-byte pixels at out := the sample of
// the alpha picture's luma plane a at the same position, rows `stride` bytes
// apart; bytes 0 to 2 stay. u and v are not read. The stride must be at
// least width rounded up to even (WriteAlpha420) or width (WriteAlpha444).
// CONV_INVALID, nothing written, for a null a or out, a zero size or a too
// small stride; else CONV_DONE.
[[nodiscard]] AlphaRoutine WriteAlpha420;
[[nodiscard]] AlphaRoutine WriteAlpha444;

// The output stage's alpha merge (AlphaMergeRoutine): WriteAlpha444's
// bytes, and with `premultiply` then PremultiplyAlpha's, row by row. The
// stride must be at least width.
[[nodiscard]] AlphaMergeRoutine MergeAlpha;

// Each of bytes 0 to 2 (value c) of every 4-byte pixel whose alpha a (byte 3)
// is below 255 := (c x a x 257) >> 16, which is c x a / 255 rounded down,
// one lower where c x a is a non-zero multiple of 255. Pixels with alpha 255
// stay. CONV_NO_BUFFER for a null out, else CONV_DONE.
[[nodiscard]] PremultiplyRoutine PremultiplyAlpha;

}  // namespace vellum

#endif  // VELLUM_OUTPUT_ALPHA_PLANES_H_
