// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// SSE2 upsampling of a pair of 4:2:0 chroma rows. Defined only when
// VELLUM_HAVE_SSE2 is 1; call it only on a processor that reports SSE2.
#ifndef VELLUM_OUTPUT_UPSAMPLE_CHROMA_SSE2_H_
#define VELLUM_OUTPUT_UPSAMPLE_CHROMA_SSE2_H_

#include "output/upsample_chroma.h"

namespace vellum {

// Same arguments and bytes as UpsampleRowPair for every input: whole steps
// of 16 or 8 chroma columns in 16-bit lanes, the edge columns and the
// columns after the last whole step through the portable code. Reads and
// writes nothing outside the rows; no alignment is needed.
RowPairUpsampler UpsampleRowPairSse2;

}  // namespace vellum

#endif  // VELLUM_OUTPUT_UPSAMPLE_CHROMA_SSE2_H_
