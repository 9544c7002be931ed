// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// ConvertTable selection: the converter slots run the one picture loop over
// the rows of the richest row set the processor runs.
#include "output/convert_table.h"

#include <cassert>

#include "output/alpha_planes.h"
#include "output/conversion_rows.h"
#include "output/convert_picture.h"

namespace vellum {
namespace {

// A planes converter as the table slots hold it: layout, chroma layout and
// row set bound; the rows for the range are chosen at each call.
template <PixelLayout kLayout, ChromaIdc kIdc, RowSet kSet>
uint32_t BoundPlanes(const PicturePlanes& planes, uint8_t* out, uint16_t width, uint16_t height,
                     uint8_t fullRange) noexcept {
  return ConvResultOf(ConvertPicture(SelectRows(kLayout, fullRange != 0, kSet), kLayout, kIdc,
                                     planes, out, width, height));
}

template <ChromaIdc kIdc, RowSet kSet>
void BindConverters(ConvertTable* t) {
  t->convBgr24 = BoundPlanes<LAYOUT_BGR24, kIdc, kSet>;
  t->convRgb24 = BoundPlanes<LAYOUT_RGB24, kIdc, kSet>;
  t->convRgba = BoundPlanes<LAYOUT_RGBA, kIdc, kSet>;
  t->convBgra = BoundPlanes<LAYOUT_BGRA, kIdc, kSet>;
}

template <ChromaIdc kIdc>
void BindConverters(RowSet set, ConvertTable* t) {
  switch (set) {
    case RowSet::kPortable:
      BindConverters<kIdc, RowSet::kPortable>(t);
      break;
    case RowSet::kSse2:
      BindConverters<kIdc, RowSet::kSse2>(t);
      break;
    case RowSet::kAvx2:
      BindConverters<kIdc, RowSet::kAvx2>(t);
      break;
  }
}

}  // namespace

ConvertTable ConvertTableForRowSet(int32_t chroma444, RowSet set) noexcept {
  ConvertTable t{};
  if (chroma444) {
    BindConverters<CHROMA_444>(set, &t);
  } else {
    BindConverters<CHROMA_420>(set, &t);
  }
  t.writeAlpha = MergeAlpha;
  assert(t.convBgr24 && t.convRgb24 && t.convRgba && t.convBgra && t.writeAlpha);
  return t;
}

ConvertTable SelectConvertTable(int32_t chroma444, const CpuFeatures& features) noexcept {
  return ConvertTableForRowSet(chroma444, BestRowSet(features));
}

ConvertTable ConvertTableForProcessor(int32_t chroma444) noexcept {
  CpuFeatures features{};
  return SelectConvertTable(chroma444, *ProbeCpuFeatures(&features));
}

}  // namespace vellum
