// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Bilinear 4:2:0 to 4:4:4 chroma upsampling.
#ifndef VELLUM_OUTPUT_UPSAMPLE_CHROMA_H_
#define VELLUM_OUTPUT_UPSAMPLE_CHROMA_H_

#include <cstdint>

namespace vellum {

// Turns the 4:2:0 chroma planes u and v ((height + 1) / 2 rows of
// (width + 1) / 2 used samples, rows chromaStride bytes apart) into two
// width x height planes uOut and vOut of stride width. Each chroma sample
// sits at the centre of its 2 x 2 luma block; every output sample weighs the
// four nearest chroma samples 9/16, 3/16, 3/16 and 1/16, edge samples
// repeated. width and height are non-zero, chromaStride at least
// (width + 1) / 2.
void UpsampleChroma420(uint16_t width, uint16_t height, const uint8_t* u, const uint8_t* v,
                       uint8_t* uOut, uint8_t* vOut, int32_t chromaStride) noexcept;

}  // namespace vellum

#endif  // VELLUM_OUTPUT_UPSAMPLE_CHROMA_H_
