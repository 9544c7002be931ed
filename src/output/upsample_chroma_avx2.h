// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// AVX2 upsampling of a pair of 4:2:0 chroma rows. Defined only when
// VELLUM_HAVE_AVX2 is 1; call it only on a processor and system that report
// AVX2 (BestRowSet).
#ifndef VELLUM_OUTPUT_UPSAMPLE_CHROMA_AVX2_H_
#define VELLUM_OUTPUT_UPSAMPLE_CHROMA_AVX2_H_

#include "output/upsample_chroma.h"

namespace vellum {

// Same arguments and bytes as UpsampleRowPair (and UpsampleRowPairSse2) for
// every input: rows of at least 32 interior chroma columns in steps of 32,
// the last step moved back to end at the last interior column (it rewrites
// columns of the step before with the same bytes); narrower rows through
// UpsampleRowPairSse2; the edge columns through the portable code. Reads and
// writes nothing outside the rows; no alignment is needed.
RowPairUpsampler UpsampleRowPairAvx2;

}  // namespace vellum

#endif  // VELLUM_OUTPUT_UPSAMPLE_CHROMA_AVX2_H_
