// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// AVX2 YUV to RGB24, BGR24, RGBA and BGRA conversion, sixteen pixels per
// step in signed 16-bit lanes: the formulas, constants and lane wrap of the
// SSE2 rows (yuv_to_rgb_sse2.cc), so every input gives the SSE2 rows' bytes.
#include "output/yuv_to_rgb_avx2.h"

#include <immintrin.h>

#include <cstddef>

#include "output/conversion_rows.h"
#include "output/convert_picture.h"
#include "output/upsample_chroma_avx2.h"
#include "output/yuv_lane_constants.h"

namespace vellum {
namespace {

using namespace lanes;  // the formulas and constants of the 16-bit lanes

struct Rgb16 {
  __m256i r;
  __m256i g;
  __m256i b;
};

// Sixteen samples widened to 16-bit lanes, in order; reads exactly 16 bytes.
inline __m256i Load16(const uint8_t* p) {
  return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

inline Rgb16 VideoRange(__m256i y, __m256i u, __m256i v) {
  const __m256i round = _mm256_set1_epi16(kRound);
  const __m256i yp = _mm256_sub_epi16(y, _mm256_set1_epi16(kLumaOffset));
  const __m256i up = _mm256_sub_epi16(u, _mm256_set1_epi16(kChromaOffset));
  const __m256i vp = _mm256_sub_epi16(v, _mm256_set1_epi16(kChromaOffset));
  const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(yp, _mm256_set1_epi16(kVideoY)), round);
  Rgb16 c;
  __m256i s = _mm256_sub_epi16(t, _mm256_mullo_epi16(vp, _mm256_set1_epi16(kVideoRV)));
  c.r = _mm256_add_epi16(_mm256_add_epi16(yp, _mm256_srai_epi16(s, 8)), _mm256_add_epi16(vp, vp));
  s = _mm256_add_epi16(_mm256_sub_epi16(t, _mm256_mullo_epi16(up, _mm256_set1_epi16(kVideoGU))),
                       _mm256_mullo_epi16(vp, _mm256_set1_epi16(kVideoGV)));
  c.g = _mm256_sub_epi16(_mm256_add_epi16(yp, _mm256_srai_epi16(s, 8)), vp);
  s = _mm256_add_epi16(t, _mm256_slli_epi16(up, 2));  // 4 U'
  c.b = _mm256_add_epi16(_mm256_add_epi16(yp, _mm256_srai_epi16(s, 8)), _mm256_add_epi16(up, up));
  return c;
}

inline Rgb16 FullRange(__m256i y, __m256i u, __m256i v) {
  const __m256i round = _mm256_set1_epi16(kRound);
  const __m256i up = _mm256_sub_epi16(u, _mm256_set1_epi16(kChromaOffset));
  const __m256i vp = _mm256_sub_epi16(v, _mm256_set1_epi16(kChromaOffset));
  Rgb16 c;
  __m256i s = _mm256_add_epi16(_mm256_mullo_epi16(vp, _mm256_set1_epi16(kFullRV)), round);
  c.r = _mm256_add_epi16(_mm256_add_epi16(y, _mm256_srai_epi16(s, 8)), vp);
  s = _mm256_add_epi16(_mm256_mullo_epi16(up, _mm256_set1_epi16(kFullBU)), round);
  c.b = _mm256_add_epi16(_mm256_add_epi16(y, _mm256_srai_epi16(s, 8)), up);
  s = _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(up, _mm256_set1_epi16(kFullGU)),
                                        _mm256_mullo_epi16(vp, _mm256_set1_epi16(kFullGV))),
                       round);  // wraps in the lane exactly as the SSE2 sum does
  c.g = _mm256_sub_epi16(y, _mm256_srai_epi16(s, 8));
  return c;
}

// Stores sixteen 3-byte pixels (48 bytes) from lo (pixels 0..3 in the low
// half, 8..11 in the high) and hi (4..7, 12..15), four bytes per pixel with
// byte 3 unused. Each half first drops its pixels' fourth bytes (12 bytes in
// 32-bit words 0..2 of the half); word permutes then gather the twelve words
// of the output in order: words 0..7 as lo 0 1 2, hi 0 1 2, lo 4 5, and
// words 8..11 as lo 6, hi 4 5 6.
inline void Store48(uint8_t* dst, __m256i lo, __m256i hi) {
  const __m256i drop = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0,
                                        1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  const __m256i a = _mm256_shuffle_epi8(lo, drop);
  const __m256i b = _mm256_shuffle_epi8(hi, drop);
  const __m256i first = _mm256_setr_epi32(0, 1, 2, 0, 1, 2, 4, 5);
  const __m256i second = _mm256_setr_epi32(6, 4, 5, 6, 0, 0, 0, 0);
  const __m256i w0 = _mm256_blend_epi32(_mm256_permutevar8x32_epi32(a, first),
                                        _mm256_permutevar8x32_epi32(b, first), 0x38);
  const __m256i w1 = _mm256_blend_epi32(_mm256_permutevar8x32_epi32(a, second),
                                        _mm256_permutevar8x32_epi32(b, second), 0x0E);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), w0);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 32), _mm256_castsi256_si128(w1));
}

// kRedFirst: byte 0 red (RGB24, RGBA) or blue (BGR24, BGRA). kBytes: 3 or 4.
template <bool kFull, bool kRedFirst, int kBytes>
void VectorRowImpl(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* out,
                   uint32_t count) {
  const __m256i alpha =
      kBytes == 4 ? _mm256_set1_epi8(static_cast<char>(0xFF)) : _mm256_setzero_si256();
  for (uint32_t x = 0; x < count; x += 16) {
    const __m256i y16 = Load16(y + x);
    const __m256i u16 = Load16(u + x);
    const __m256i v16 = Load16(v + x);
    const Rgb16 c = kFull ? FullRange(y16, u16, v16) : VideoRange(y16, u16, v16);
    // Saturating packs clamp each lane to 0..255; per 128-bit half the low
    // eight bytes hold that half's pixels (0..7 low, 8..15 high).
    const __m256i r8 = _mm256_packus_epi16(c.r, c.r);
    const __m256i g8 = _mm256_packus_epi16(c.g, c.g);
    const __m256i b8 = _mm256_packus_epi16(c.b, c.b);
    const __m256i c0g = _mm256_unpacklo_epi8(kRedFirst ? r8 : b8, g8);
    const __m256i c2a = _mm256_unpacklo_epi8(kRedFirst ? b8 : r8, alpha);
    const __m256i lo = _mm256_unpacklo_epi16(c0g, c2a);  // pixels 0..3 | 8..11
    const __m256i hi = _mm256_unpackhi_epi16(c0g, c2a);  // pixels 4..7 | 12..15
    uint8_t* dst = out + static_cast<size_t>(x) * kBytes;
    if constexpr (kBytes == 4) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), _mm256_permute2x128_si256(lo, hi, 0x20));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + 32),
                          _mm256_permute2x128_si256(lo, hi, 0x31));
    } else {
      Store48(dst, lo, hi);
    }
  }
}

}  // namespace

void Rgb24RowVideoAvx2(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* out,
                       uint32_t count) noexcept {
  VectorRowImpl<false, true, 3>(y, u, v, out, count);
}
void Rgb24RowFullAvx2(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* out,
                      uint32_t count) noexcept {
  VectorRowImpl<true, true, 3>(y, u, v, out, count);
}
void Bgr24RowVideoAvx2(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* out,
                       uint32_t count) noexcept {
  VectorRowImpl<false, false, 3>(y, u, v, out, count);
}
void Bgr24RowFullAvx2(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* out,
                      uint32_t count) noexcept {
  VectorRowImpl<true, false, 3>(y, u, v, out, count);
}
void RgbaRowVideoAvx2(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* out,
                      uint32_t count) noexcept {
  VectorRowImpl<false, true, 4>(y, u, v, out, count);
}
void RgbaRowFullAvx2(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* out,
                     uint32_t count) noexcept {
  VectorRowImpl<true, true, 4>(y, u, v, out, count);
}
void BgraRowVideoAvx2(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* out,
                      uint32_t count) noexcept {
  VectorRowImpl<false, false, 4>(y, u, v, out, count);
}
void BgraRowFullAvx2(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* out,
                     uint32_t count) noexcept {
  VectorRowImpl<true, false, 4>(y, u, v, out, count);
}

namespace {

// A PixelRow of the AVX2 rows, split as the SSE2 row splits a row (vector
// arithmetic up to the last multiple of 8, portable after it) so that both
// give the same bytes: whole steps of sixteen through the AVX2 row, a step
// of eight left over through the SSE2 row, the last count % 8 through the
// portable row converter.
template <VectorRow* kVector, VectorRow* kHalf, RowConverter* kTail, size_t kBytes, bool kFull>
void Avx2Row(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* out,
             uint16_t count) noexcept {
  size_t x = count & ~15u;
  if (x) kVector(y, u, v, out, static_cast<uint32_t>(x));
  if (count & 8u) {
    kHalf(y + x, u + x, v + x, out + x * kBytes, 8);
    x += 8;
  }
  if (x < count) {
    // Cannot fail: the three planes are non-null.
    (void)kTail(static_cast<uint16_t>(count - x), out + x * kBytes, y + x, u + x, v + x,
                kFull ? 1 : 0);
  }
}

template <VectorRow* kVideo, VectorRow* kFullRow, VectorRow* kHalfVideo, VectorRow* kHalfFull,
          RowConverter* kTail, size_t kBytes>
PixelRow* Avx2RowOf(bool fullRange) {
  return fullRange ? Avx2Row<kFullRow, kHalfFull, kTail, kBytes, true>
                   : Avx2Row<kVideo, kHalfVideo, kTail, kBytes, false>;
}

}  // namespace

void OverwriteWithAvx2Rows(PixelLayout layout, bool fullRange, ConversionRows* rows) noexcept {
  switch (layout) {
    case LAYOUT_RGB24:
      rows->pixels = Avx2RowOf<Rgb24RowVideoAvx2, Rgb24RowFullAvx2, Rgb24RowVideoSse2,
                               Rgb24RowFullSse2, YuvRowToRgb24, 3>(fullRange);
      break;
    case LAYOUT_BGR24:
      rows->pixels = Avx2RowOf<Bgr24RowVideoAvx2, Bgr24RowFullAvx2, Bgr24RowVideoSse2,
                               Bgr24RowFullSse2, YuvRowToBgr24, 3>(fullRange);
      break;
    case LAYOUT_RGBA:
      rows->pixels = Avx2RowOf<RgbaRowVideoAvx2, RgbaRowFullAvx2, RgbaRowVideoSse2, RgbaRowFullSse2,
                               YuvRowToRgba, 4>(fullRange);
      break;
    case LAYOUT_BGRA:
      rows->pixels = Avx2RowOf<BgraRowVideoAvx2, BgraRowFullAvx2, BgraRowVideoSse2, BgraRowFullSse2,
                               YuvRowToBgra, 4>(fullRange);
      break;
  }
  rows->upsample = UpsampleRowPairAvx2;
}

uint32_t YuvToRgb24Avx2(int32_t chromaIdc, const uint8_t* y, const uint8_t* u, const uint8_t* v,
                        uint8_t* out, uint16_t width, uint16_t height, uint8_t fullRange,
                        int32_t stride) noexcept {
  return ConvertWithRowSet(RowSet::kAvx2, LAYOUT_RGB24, chromaIdc, y, u, v, out, width, height,
                           fullRange, stride);
}

uint32_t YuvToBgr24Avx2(int32_t chromaIdc, const uint8_t* y, const uint8_t* u, const uint8_t* v,
                        uint8_t* out, uint16_t width, uint16_t height, uint8_t fullRange,
                        int32_t stride) noexcept {
  return ConvertWithRowSet(RowSet::kAvx2, LAYOUT_BGR24, chromaIdc, y, u, v, out, width, height,
                           fullRange, stride);
}

uint32_t YuvToRgbaAvx2(int32_t chromaIdc, const uint8_t* y, const uint8_t* u, const uint8_t* v,
                       uint8_t* out, uint16_t width, uint16_t height, uint8_t fullRange,
                       int32_t stride) noexcept {
  return ConvertWithRowSet(RowSet::kAvx2, LAYOUT_RGBA, chromaIdc, y, u, v, out, width, height,
                           fullRange, stride);
}

uint32_t YuvToBgraAvx2(int32_t chromaIdc, const uint8_t* y, const uint8_t* u, const uint8_t* v,
                       uint8_t* out, uint16_t width, uint16_t height, uint8_t fullRange,
                       int32_t stride) noexcept {
  return ConvertWithRowSet(RowSet::kAvx2, LAYOUT_BGRA, chromaIdc, y, u, v, out, width, height,
                           fullRange, stride);
}

}  // namespace vellum
