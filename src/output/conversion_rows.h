// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The row functions a conversion is made of, one signature per kind, and
// their choice. A picture conversion is one loop (convert_picture.h) over the
// rows of a ConversionRows table. The table is filled with the portable rows
// first; each instruction set that the processor has then overwrites the
// entries it has rows for. Adding an instruction set means adding its row
// files, a RowSet value and its step in SelectRows.
#ifndef VELLUM_OUTPUT_CONVERSION_ROWS_H_
#define VELLUM_OUTPUT_CONVERSION_ROWS_H_

#include <cstdint>

#include "cpu/cpu_features.h"
#include "output/upsample_chroma.h"

namespace vellum {

// Packed pixel layouts: byte order and size of one output pixel.
enum PixelLayout : int32_t {
  LAYOUT_RGB24,  // R G B
  LAYOUT_BGR24,  // B G R
  LAYOUT_RGBA,   // R G B 255
  LAYOUT_BGRA,   // B G R 255
};

inline constexpr int32_t PixelBytes(PixelLayout layout) {
  return layout == LAYOUT_RGBA || layout == LAYOUT_BGRA ? 4 : 3;
}

// A pixel row: converts `count` pixels (any count) of one 4:4:4 row y, u, v
// into packed pixels at out, with its layout and range bound. Reads count
// bytes of each input row and writes count x bytes-per-pixel bytes.
using PixelRow = void(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* out,
                      uint16_t count) noexcept;

// The rows of one conversion: a pixel row, and the chroma upsampler of a
// pair of 4:2:0 output rows (RowPairUpsampler, upsample_chroma.h).
struct ConversionRows {
  PixelRow* pixels;
  RowPairUpsampler* upsample;
};

// The instruction sets there are rows for, each building on the ones before.
enum class RowSet : int32_t {
  kPortable,
  kSse2,  // only in builds with the SSE2 rows (VELLUM_HAVE_SSE2)
  kAvx2,  // only in builds with the AVX2 rows (VELLUM_HAVE_AVX2); the same bytes as kSse2
};

// The richest row set of this build that a processor with `features` runs.
[[nodiscard]] RowSet BestRowSet(const CpuFeatures& features) noexcept;

// The rows for `layout` and range (fullRange: full-range YUV) with the rows
// of `set` and those it builds on. A pure function; no entry is null.
[[nodiscard]] ConversionRows SelectRows(PixelLayout layout, bool fullRange, RowSet set) noexcept;

// The steps of SelectRows, one per row set, each in the files of its rows:
// the portable rows fill every entry; a vector row set overwrites its own.
void FillPortableRows(PixelLayout layout, bool fullRange, ConversionRows* rows) noexcept;
#if VELLUM_HAVE_SSE2
void OverwriteWithSse2Rows(PixelLayout layout, bool fullRange, ConversionRows* rows) noexcept;
#endif
#if VELLUM_HAVE_AVX2
void OverwriteWithAvx2Rows(PixelLayout layout, bool fullRange, ConversionRows* rows) noexcept;
#endif

}  // namespace vellum

#endif  // VELLUM_OUTPUT_CONVERSION_ROWS_H_
