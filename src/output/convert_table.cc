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

// A converter as the table slots hold it: layout, chroma layout and row set
// bound; the rows for the range are chosen at each call.
template <PixelLayout kLayout, ChromaIdc kIdc, RowSet kSet>
uint32_t Bound(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* out, uint16_t width,
               uint16_t height, uint8_t fullRange, int32_t stride) noexcept {
  return ConvResultOf(ConvertPicture(SelectRows(kLayout, fullRange != 0, kSet), kLayout, kIdc, y, u,
                                     v, out, width, height, stride));
}

template <ChromaIdc kIdc, RowSet kSet>
void BindConverters(ConvertTable* t) {
  t->convBgr24 = Bound<LAYOUT_BGR24, kIdc, kSet>;
  t->convRgb24 = Bound<LAYOUT_RGB24, kIdc, kSet>;
  t->convRgba = Bound<LAYOUT_RGBA, kIdc, kSet>;
  t->convBgra = Bound<LAYOUT_BGRA, kIdc, kSet>;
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

ConvertTable SelectConvertTable(int32_t chroma444, const CpuFeatures& features) noexcept {
  ConvertTable t{};
  const RowSet set = BestRowSet(features);
  if (chroma444) {
    BindConverters<CHROMA_444>(set, &t);
    t.writeAlpha = WriteAlpha444;
  } else {
    BindConverters<CHROMA_420>(set, &t);
    t.writeAlpha = WriteAlpha420;
  }
  t.premultiply = PremultiplyAlpha;
  assert(t.convBgr24 && t.convRgb24 && t.convRgba && t.convBgra && t.writeAlpha && t.premultiply);
  return t;
}

ConvertTable ConvertTableForProcessor(int32_t chroma444) noexcept {
  CpuFeatures features{};
  return SelectConvertTable(chroma444, *ProbeCpuFeatures(&features));
}

}  // namespace vellum
