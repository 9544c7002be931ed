// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// SSE2 YUV to RGB24, BGR24, RGBA and BGRA conversion, eight pixels per step
// in signed 16-bit lanes.
#include "output/yuv_to_rgb_sse2.h"

#include <emmintrin.h>

#include <cstddef>

#include "output/conversion_rows.h"
#include "output/convert_picture.h"
#include "output/upsample_chroma_sse2.h"
#include "output/yuv_lane_constants.h"

namespace vellum {
namespace {

using namespace lanes;  // the formulas and constants of the 16-bit lanes

struct Rgb16 {
  __m128i r;
  __m128i g;
  __m128i b;
};

// Eight samples widened to 16-bit lanes; reads exactly 8 bytes.
inline __m128i Load8(const uint8_t* p) {
  return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                           _mm_setzero_si128());
}

inline Rgb16 VideoRange(__m128i y, __m128i u, __m128i v) {
  const __m128i round = _mm_set1_epi16(kRound);
  const __m128i yp = _mm_sub_epi16(y, _mm_set1_epi16(kLumaOffset));
  const __m128i up = _mm_sub_epi16(u, _mm_set1_epi16(kChromaOffset));
  const __m128i vp = _mm_sub_epi16(v, _mm_set1_epi16(kChromaOffset));
  const __m128i t = _mm_add_epi16(_mm_mullo_epi16(yp, _mm_set1_epi16(kVideoY)), round);
  Rgb16 c;
  __m128i s = _mm_sub_epi16(t, _mm_mullo_epi16(vp, _mm_set1_epi16(kVideoRV)));
  c.r = _mm_add_epi16(_mm_add_epi16(yp, _mm_srai_epi16(s, 8)), _mm_add_epi16(vp, vp));
  s = _mm_add_epi16(_mm_sub_epi16(t, _mm_mullo_epi16(up, _mm_set1_epi16(kVideoGU))),
                    _mm_mullo_epi16(vp, _mm_set1_epi16(kVideoGV)));
  c.g = _mm_sub_epi16(_mm_add_epi16(yp, _mm_srai_epi16(s, 8)), vp);
  s = _mm_add_epi16(t, _mm_slli_epi16(up, 2));  // 4 U'
  c.b = _mm_add_epi16(_mm_add_epi16(yp, _mm_srai_epi16(s, 8)), _mm_add_epi16(up, up));
  return c;
}

inline Rgb16 FullRange(__m128i y, __m128i u, __m128i v) {
  const __m128i round = _mm_set1_epi16(kRound);
  const __m128i up = _mm_sub_epi16(u, _mm_set1_epi16(kChromaOffset));
  const __m128i vp = _mm_sub_epi16(v, _mm_set1_epi16(kChromaOffset));
  Rgb16 c;
  __m128i s = _mm_add_epi16(_mm_mullo_epi16(vp, _mm_set1_epi16(kFullRV)), round);
  c.r = _mm_add_epi16(_mm_add_epi16(y, _mm_srai_epi16(s, 8)), vp);
  s = _mm_add_epi16(_mm_mullo_epi16(up, _mm_set1_epi16(kFullBU)), round);
  c.b = _mm_add_epi16(_mm_add_epi16(y, _mm_srai_epi16(s, 8)), up);
  s = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(up, _mm_set1_epi16(kFullGU)),
                                  _mm_mullo_epi16(vp, _mm_set1_epi16(kFullGV))),
                    round);  // wraps in the lane (yuv_lane_constants.h)
  c.g = _mm_sub_epi16(y, _mm_srai_epi16(s, 8));
  return c;
}

// Four pixels of four bytes each (byte 3 zero) compacted to 12 bytes in the
// low bytes of the result. Per 64-bit half: pixel 0's bytes 0..2 stay, pixel
// 1's move from bytes 4..6 to 3..5 (a 64-bit shift by one byte); then the
// upper half's six bytes move from bytes 8..13 to 6..11.
inline __m128i Compact4(__m128i px) {
  // Masks by 32-bit words, highest first (_mm_set_epi64x is missing on some
  // 32-bit compilers): bytes 0..2 of each half; bytes 3..5 of each half;
  // bytes 0..5.
  const __m128i first = _mm_set_epi32(0, 0x00FFFFFF, 0, 0x00FFFFFF);
  const __m128i second = _mm_set_epi32(0x0000FFFF, static_cast<int>(0xFF000000u), 0x0000FFFF,
                                       static_cast<int>(0xFF000000u));
  const __m128i lowHalf = _mm_set_epi32(0, 0, 0x0000FFFF, -1);
  const __m128i six =
      _mm_or_si128(_mm_and_si128(px, first), _mm_and_si128(_mm_srli_epi64(px, 8), second));
  return _mm_or_si128(_mm_and_si128(six, lowHalf),
                      _mm_andnot_si128(lowHalf, _mm_srli_si128(six, 2)));
}

// kRedFirst: byte 0 red (RGB24, RGBA) or blue (BGR24, BGRA). kBytes: 3 or 4.
template <bool kFull, bool kRedFirst, int kBytes>
void VectorRowImpl(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* out,
                   uint32_t count) {
  const __m128i alpha = kBytes == 4 ? _mm_set1_epi8(static_cast<char>(0xFF)) : _mm_setzero_si128();
  for (uint32_t x = 0; x < count; x += 8) {
    const __m128i y16 = Load8(y + x);
    const __m128i u16 = Load8(u + x);
    const __m128i v16 = Load8(v + x);
    const Rgb16 c = kFull ? FullRange(y16, u16, v16) : VideoRange(y16, u16, v16);
    // Saturating packs clamp each lane to 0..255.
    const __m128i r8 = _mm_packus_epi16(c.r, c.r);
    const __m128i g8 = _mm_packus_epi16(c.g, c.g);
    const __m128i b8 = _mm_packus_epi16(c.b, c.b);
    const __m128i c0g = _mm_unpacklo_epi8(kRedFirst ? r8 : b8, g8);
    const __m128i c2a = _mm_unpacklo_epi8(kRedFirst ? b8 : r8, alpha);
    const __m128i lo = _mm_unpacklo_epi16(c0g, c2a);  // pixels 0..3, 4 bytes each
    const __m128i hi = _mm_unpackhi_epi16(c0g, c2a);  // pixels 4..7
    uint8_t* dst = out + static_cast<size_t>(x) * kBytes;
    if constexpr (kBytes == 4) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), lo);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 16), hi);
    } else {
      const __m128i a = Compact4(lo);  // bytes 0..11
      const __m128i b = Compact4(hi);  // bytes 12..23
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_or_si128(a, _mm_slli_si128(b, 12)));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + 16), _mm_srli_si128(b, 4));
    }
  }
}

}  // namespace

void Rgb24RowVideoSse2(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* out,
                       uint32_t count) noexcept {
  VectorRowImpl<false, true, 3>(y, u, v, out, count);
}
void Rgb24RowFullSse2(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* out,
                      uint32_t count) noexcept {
  VectorRowImpl<true, true, 3>(y, u, v, out, count);
}
void Bgr24RowVideoSse2(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* out,
                       uint32_t count) noexcept {
  VectorRowImpl<false, false, 3>(y, u, v, out, count);
}
void Bgr24RowFullSse2(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* out,
                      uint32_t count) noexcept {
  VectorRowImpl<true, false, 3>(y, u, v, out, count);
}
void RgbaRowVideoSse2(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* out,
                      uint32_t count) noexcept {
  VectorRowImpl<false, true, 4>(y, u, v, out, count);
}
void RgbaRowFullSse2(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* out,
                     uint32_t count) noexcept {
  VectorRowImpl<true, true, 4>(y, u, v, out, count);
}
void BgraRowVideoSse2(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* out,
                      uint32_t count) noexcept {
  VectorRowImpl<false, false, 4>(y, u, v, out, count);
}
void BgraRowFullSse2(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* out,
                     uint32_t count) noexcept {
  VectorRowImpl<true, false, 4>(y, u, v, out, count);
}

namespace {

// A PixelRow of the SSE2 rows: whole steps of eight pixels through the
// vector row, the last count % 8 through the portable row converter.
template <VectorRow* kVector, RowConverter* kTail, size_t kBytes, bool kFull>
void Sse2Row(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* out,
             uint16_t count) noexcept {
  const uint16_t whole = static_cast<uint16_t>(count & ~7u);
  const uint16_t tail = static_cast<uint16_t>(count - whole);
  if (whole) kVector(y, u, v, out, whole);
  if (tail) {
    // Cannot fail: the three planes are non-null.
    (void)kTail(tail, out + whole * kBytes, y + whole, u + whole, v + whole, kFull ? 1 : 0);
  }
}

template <VectorRow* kVideo, VectorRow* kFullRow, RowConverter* kTail, size_t kBytes>
PixelRow* Sse2RowOf(bool fullRange) {
  return fullRange ? Sse2Row<kFullRow, kTail, kBytes, true> : Sse2Row<kVideo, kTail, kBytes, false>;
}

}  // namespace

void OverwriteWithSse2Rows(PixelLayout layout, bool fullRange, ConversionRows* rows) noexcept {
  switch (layout) {
    case LAYOUT_RGB24:
      rows->pixels = Sse2RowOf<Rgb24RowVideoSse2, Rgb24RowFullSse2, YuvRowToRgb24, 3>(fullRange);
      break;
    case LAYOUT_BGR24:
      rows->pixels = Sse2RowOf<Bgr24RowVideoSse2, Bgr24RowFullSse2, YuvRowToBgr24, 3>(fullRange);
      break;
    case LAYOUT_RGBA:
      rows->pixels = Sse2RowOf<RgbaRowVideoSse2, RgbaRowFullSse2, YuvRowToRgba, 4>(fullRange);
      break;
    case LAYOUT_BGRA:
      rows->pixels = Sse2RowOf<BgraRowVideoSse2, BgraRowFullSse2, YuvRowToBgra, 4>(fullRange);
      break;
  }
  rows->upsample = UpsampleRowPairSse2;
}

}  // namespace vellum
