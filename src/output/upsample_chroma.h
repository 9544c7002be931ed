// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Bilinear 4:2:0 to 4:4:4 chroma upsampling by pairs of output rows.
#ifndef VELLUM_OUTPUT_UPSAMPLE_CHROMA_H_
#define VELLUM_OUTPUT_UPSAMPLE_CHROMA_H_

#include <cstdint>

namespace vellum {

// Interpolates between chroma row n (near; nu and nv for U and V) and chroma
// row f (far) into output row A (au, av), the one nearer n, and, unless bu
// is null, output row B (bu, bv), the one nearer f. Reads (width + 1) / 2
// samples of each input row and writes width samples of each output row.
// Vertically A weighs n 3/4 and f 1/4, B the reverse; horizontally output
// column 2j - 1 weighs chroma column j - 1 3/4 and j 1/4, column 2j the
// reverse; column 0 and, for an even width, column width - 1 have a single
// chroma column. width is non-zero; n and f may be the same row.
using RowPairUpsampler = void(const uint8_t* nu, const uint8_t* nv, const uint8_t* fu,
                              const uint8_t* fv, uint16_t width, uint8_t* au, uint8_t* av,
                              uint8_t* bu, uint8_t* bv) noexcept;

RowPairUpsampler UpsampleRowPair;

// The part of UpsampleRowPair from chroma column `first` on: output columns
// 2 first - 1 to width - 1, or all of them when first is 0. Reads chroma
// columns from first - 1 on (from 0 when first is 0). first is at most
// (width + 1) / 2. Vector versions hand the columns after their last whole
// step to this.
void UpsampleRowPairFrom(const uint8_t* nu, const uint8_t* nv, const uint8_t* fu, const uint8_t* fv,
                         uint16_t width, uint16_t first, uint8_t* au, uint8_t* av, uint8_t* bu,
                         uint8_t* bv) noexcept;

}  // namespace vellum

#endif  // VELLUM_OUTPUT_UPSAMPLE_CHROMA_H_
