// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Choice of the rows of a conversion: portable first, then every row set the
// processor runs, in order.
#include "output/conversion_rows.h"

namespace vellum {

RowSet BestRowSet(const CpuFeatures& features) noexcept {
#if VELLUM_HAVE_AVX2
  // AVX2 code needs the system to save the YMM registers' upper halves.
  if (features.sse2 && features.avx && features.avx2 && features.ymmState) return RowSet::kAvx2;
#endif
#if VELLUM_HAVE_SSE2
  if (features.sse2) return RowSet::kSse2;
#else
  (void)features;
#endif
  return RowSet::kPortable;
}

ConversionRows SelectRows(PixelLayout layout, bool fullRange, RowSet set) noexcept {
  ConversionRows rows{};
  FillPortableRows(layout, fullRange, &rows);
#if VELLUM_HAVE_SSE2
  if (set >= RowSet::kSse2) OverwriteWithSse2Rows(layout, fullRange, &rows);
#endif
#if VELLUM_HAVE_AVX2
  if (set >= RowSet::kAvx2) OverwriteWithAvx2Rows(layout, fullRange, &rows);
#endif
#if !VELLUM_HAVE_SSE2
  (void)set;
#endif
  return rows;
}

}  // namespace vellum
