// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// ConvertTable selection: portable routines in every slot, then the SSE2
// converters where the processor has SSE2.
#include "output/convert_table.h"

#include <cassert>

#include "output/alpha_planes.h"
#include "output/yuv_to_rgb.h"
#if VELLUM_HAVE_SSE2
#include "output/yuv_to_rgb_sse2.h"
#endif

namespace vellum {
namespace {

// A converter with its chroma layout bound, as the table slots hold it.
template <YuvConverter* kConverter, ChromaIdc kIdc>
uint32_t Bound(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* out, uint16_t width,
               uint16_t height, uint8_t fullRange, int32_t stride) noexcept {
  return kConverter(kIdc, y, u, v, out, width, height, fullRange, stride);
}

template <ChromaIdc kIdc>
void BindPortable(ConvertTable* t) {
  t->convBgr24 = Bound<YuvToBgr24, kIdc>;
  t->convRgb24 = Bound<YuvToRgb24, kIdc>;
  t->convRgba = Bound<YuvToRgba, kIdc>;
  t->convBgra = Bound<YuvToBgra, kIdc>;
}

#if VELLUM_HAVE_SSE2
template <ChromaIdc kIdc>
void BindSse2(ConvertTable* t) {
  t->convBgr24 = Bound<YuvToBgr24Sse2, kIdc>;
  t->convRgb24 = Bound<YuvToRgb24Sse2, kIdc>;
  t->convRgba = Bound<YuvToRgbaSse2, kIdc>;
  t->convBgra = Bound<YuvToBgraSse2, kIdc>;
}
#endif

}  // namespace

ConvertTable SelectConvertTable(int32_t chroma444, const CpuFeatures& features) noexcept {
  ConvertTable t{};
  if (chroma444) {
    BindPortable<CHROMA_444>(&t);
    t.writeAlpha = WriteAlpha444;
  } else {
    BindPortable<CHROMA_420>(&t);
    t.writeAlpha = WriteAlpha420;
  }
  t.premultiply = PremultiplyAlpha;
#if VELLUM_HAVE_SSE2
  if (features.sse2) {
    if (chroma444) {
      BindSse2<CHROMA_444>(&t);
    } else {
      BindSse2<CHROMA_420>(&t);
    }
  }
#else
  (void)features;
#endif
  assert(t.convBgr24 && t.convRgb24 && t.convRgba && t.convBgra && t.writeAlpha && t.premultiply);
  return t;
}

ConvertTable ConvertTableForProcessor(int32_t chroma444) noexcept {
  CpuFeatures features{};
  return SelectConvertTable(chroma444, *ProbeCpuFeatures(&features));
}

}  // namespace vellum
