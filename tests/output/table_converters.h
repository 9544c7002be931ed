// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Whole-picture conversions as the conversion tests state their cases
// (planes at one luma stride, the chroma rows at half of it for 4:2:0),
// each run through the ConvertTable slot of its layout in the table of its
// row set, so that the tests check the routines the output stage calls.
#ifndef VELLUM_TESTS_OUTPUT_TABLE_CONVERTERS_H_
#define VELLUM_TESTS_OUTPUT_TABLE_CONVERTERS_H_

#include <cstdint>

#include "base/plane_picture.h"
#include "output/conversion_rows.h"
#include "output/convert_picture.h"
#include "output/convert_routines.h"
#include "output/convert_table.h"

namespace vellum::test {

// chromaIdc CHROMA_420 or CHROMA_444 picks the table; any other value goes to
// the picture loop itself, which refuses it.
using PictureConverter = uint32_t(int32_t chromaIdc, const uint8_t* y, const uint8_t* u,
                                  const uint8_t* v, uint8_t* out, uint16_t width, uint16_t height,
                                  uint8_t fullRange, int32_t stride) noexcept;

template <PixelLayout kLayout, RowSet kSet>
uint32_t ConvertThroughSlot(int32_t chromaIdc, const uint8_t* y, const uint8_t* u, const uint8_t* v,
                            uint8_t* out, uint16_t width, uint16_t height, uint8_t fullRange,
                            int32_t stride) noexcept {
  const PicturePlanes planes = PlanesFromLumaStride(y, u, v, stride, chromaIdc == CHROMA_444);
  if (chromaIdc != CHROMA_420 && chromaIdc != CHROMA_444) {
    return ConvResultOf(ConvertPicture(SelectRows(kLayout, fullRange != 0, kSet), kLayout,
                                       chromaIdc, planes, out, width, height));
  }
  const ConvertTable t = ConvertTableForRowSet(chromaIdc == CHROMA_444 ? 1 : 0, kSet);
  ConvertRoutine* const slot = kLayout == LAYOUT_RGB24   ? t.convRgb24
                               : kLayout == LAYOUT_BGR24 ? t.convBgr24
                               : kLayout == LAYOUT_RGBA  ? t.convRgba
                                                         : t.convBgra;
  return slot(planes, out, width, height, fullRange);
}

inline constexpr PictureConverter* YuvToRgb24 = ConvertThroughSlot<LAYOUT_RGB24, RowSet::kPortable>;
inline constexpr PictureConverter* YuvToBgr24 = ConvertThroughSlot<LAYOUT_BGR24, RowSet::kPortable>;
inline constexpr PictureConverter* YuvToRgba = ConvertThroughSlot<LAYOUT_RGBA, RowSet::kPortable>;
inline constexpr PictureConverter* YuvToBgra = ConvertThroughSlot<LAYOUT_BGRA, RowSet::kPortable>;
#if VELLUM_HAVE_SSE2
inline constexpr PictureConverter* YuvToRgb24Sse2 = ConvertThroughSlot<LAYOUT_RGB24, RowSet::kSse2>;
inline constexpr PictureConverter* YuvToBgr24Sse2 = ConvertThroughSlot<LAYOUT_BGR24, RowSet::kSse2>;
inline constexpr PictureConverter* YuvToRgbaSse2 = ConvertThroughSlot<LAYOUT_RGBA, RowSet::kSse2>;
inline constexpr PictureConverter* YuvToBgraSse2 = ConvertThroughSlot<LAYOUT_BGRA, RowSet::kSse2>;
#endif
#if VELLUM_HAVE_AVX2
inline constexpr PictureConverter* YuvToRgb24Avx2 = ConvertThroughSlot<LAYOUT_RGB24, RowSet::kAvx2>;
inline constexpr PictureConverter* YuvToBgr24Avx2 = ConvertThroughSlot<LAYOUT_BGR24, RowSet::kAvx2>;
inline constexpr PictureConverter* YuvToRgbaAvx2 = ConvertThroughSlot<LAYOUT_RGBA, RowSet::kAvx2>;
inline constexpr PictureConverter* YuvToBgraAvx2 = ConvertThroughSlot<LAYOUT_BGRA, RowSet::kAvx2>;
#endif

// The 4:2:0 chroma planes u and v ((height + 1) / 2 rows of (width + 1) / 2
// used samples, rows chromaStride bytes apart) upsampled into two
// width x height planes uOut and vOut of stride width, row pair by row pair
// through UpsampleRowPair, as the picture loop upsamples them.
void UpsampleChromaPlanes(uint16_t width, uint16_t height, const uint8_t* u, const uint8_t* v,
                          uint8_t* uOut, uint8_t* vOut, int32_t chromaStride) noexcept;

}  // namespace vellum::test

#endif  // VELLUM_TESTS_OUTPUT_TABLE_CONVERTERS_H_
