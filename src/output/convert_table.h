// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Choice of the conversion routines a decoder context uses.
#ifndef VELLUM_OUTPUT_CONVERT_TABLE_H_
#define VELLUM_OUTPUT_CONVERT_TABLE_H_

#include <cstdint>

#include "cpu/cpu_features.h"
#include "output/conversion_rows.h"
#include "output/convert_routines.h"

namespace vellum {

// The table for a picture layout (chroma444 non-zero: 4:4:4, else 4:2:0)
// whose four converters run the picture loop over the rows of `set`, with
// MergeAlpha as the alpha writer. No slot is null.
[[nodiscard]] ConvertTable ConvertTableForRowSet(int32_t chroma444, RowSet set) noexcept;

// The table for a picture layout on a processor with `features`: the one of
// BestRowSet(features) (SSE2 rows when features.sse2 is set, AVX2 rows when
// the processor and system also report AVX2, in builds that have them).
[[nodiscard]] ConvertTable SelectConvertTable(int32_t chroma444,
                                              const CpuFeatures& features) noexcept;

// SelectConvertTable with the features of this processor, probed anew.
[[nodiscard]] ConvertTable ConvertTableForProcessor(int32_t chroma444) noexcept;

}  // namespace vellum

#endif  // VELLUM_OUTPUT_CONVERT_TABLE_H_
