// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// AVX2 YUV to RGB24, BGR24, RGBA and BGRA conversion, 32 pixels per step
// in signed 16-bit lanes. Every sum that reaches a shift or a pack is the
// SSE2 rows' sum (yuv_to_rgb_sse2.cc) to the bit, so every input gives the
// SSE2 rows' bytes; the sums are formed with fewer instructions: byte-pair
// multiply-adds on interleaved planes, offsets folded into one constant.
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

inline __m256i Lanes16(int32_t value) {
  return _mm256_set1_epi16(static_cast<int16_t>(value));
}

// The multiplier of _mm256_maddubs_epi16 for 16-bit lanes holding the byte
// pair (a, b): the lane becomes first * a + second * b. In Video the pairs
// are unsigned samples and the factors signed bytes; in Full the factors
// are unsigned bytes and the samples signed. No lane here reaches the
// multiply-add's saturation.
inline __m256i Factors(int32_t first, int32_t second) {
  return Lanes16((first & 0xFF) | ((second & 0xFF) << 8));
}

// The video-range sums of yuv_lane_constants.h with Y' = Y - 16, U' = U -
// 128 and V' = V - 128 expanded, from yu (lanes of the byte pairs Y, U) and
// yv (Y, V): each is the SSE2 lane's value, and none leaves the lane.
inline Rgb16 VideoRange(__m256i yu, __m256i yv) {
  constexpr int32_t kT = kRound - kVideoY * kLumaOffset;  // t = 42 Y + kT
  Rgb16 c;
  // 42 Y' + 128 - 103 V', then R = Y' + (... >> 8) + 2 V'.
  __m256i s = _mm256_add_epi16(_mm256_maddubs_epi16(yv, Factors(kVideoY, -kVideoRV)),
                               Lanes16(kT + kVideoRV * kChromaOffset));
  c.r = _mm256_add_epi16(
      _mm256_add_epi16(_mm256_srai_epi16(s, 8), _mm256_maddubs_epi16(yv, Factors(1, 2))),
      Lanes16(-kLumaOffset - 2 * kChromaOffset));
  // 42 Y' + 128 - 100 U' + 48 V', then G = Y' + (... >> 8) - V'.
  s = _mm256_add_epi16(_mm256_add_epi16(_mm256_maddubs_epi16(yu, Factors(kVideoY, -kVideoGU)),
                                        _mm256_maddubs_epi16(yv, Factors(0, kVideoGV))),
                       Lanes16(kT + (kVideoGU - kVideoGV) * kChromaOffset));
  c.g = _mm256_add_epi16(
      _mm256_add_epi16(_mm256_srai_epi16(s, 8), _mm256_maddubs_epi16(yv, Factors(1, -1))),
      Lanes16(kChromaOffset - kLumaOffset));
  // 42 Y' + 128 + 4 U', then B = Y' + (... >> 8) + 2 U'.
  s = _mm256_add_epi16(_mm256_maddubs_epi16(yu, Factors(kVideoY, 4)),
                       Lanes16(kT - 4 * kChromaOffset));
  c.b = _mm256_add_epi16(
      _mm256_add_epi16(_mm256_srai_epi16(s, 8), _mm256_maddubs_epi16(yu, Factors(1, 2))),
      Lanes16(-kLumaOffset - 2 * kChromaOffset));
  return c;
}

// The full-range sums from y (Y in 16-bit lanes) and uv (lanes of the signed
// byte pair U', V'). The green sum's two products are added in the lane, so
// it wraps exactly where the SSE2 sum does.
inline Rgb16 FullRange(__m256i y, __m256i uv) {
  const __m256i round = Lanes16(kRound);
  Rgb16 c;
  __m256i s = _mm256_add_epi16(_mm256_maddubs_epi16(Factors(0, kFullRV), uv), round);
  c.r = _mm256_add_epi16(_mm256_add_epi16(y, _mm256_srai_epi16(uv, 8)),  // + V'
                         _mm256_srai_epi16(s, 8));
  s = _mm256_add_epi16(_mm256_maddubs_epi16(Factors(kFullBU, 0), uv), round);
  c.b = _mm256_add_epi16(_mm256_add_epi16(y, _mm256_maddubs_epi16(Factors(1, 0), uv)),  // + U'
                         _mm256_srai_epi16(s, 8));
  s = _mm256_add_epi16(_mm256_add_epi16(_mm256_maddubs_epi16(Factors(kFullGU, 0), uv),
                                        _mm256_maddubs_epi16(Factors(0, kFullGV), uv)),
                       round);
  c.g = _mm256_sub_epi16(y, _mm256_srai_epi16(s, 8));
  return c;
}

inline __m256i Load32(const uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

inline void Store32(uint8_t* p, __m256i x) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), x);
}

// Stores 32 pixels of four bytes (c0, g, c2, 255) at dst from c0, g and c2,
// each 32 bytes in pixel order. The unpacks work within 128-bit halves
// (pixels 0..15 low, 16..31 high), so each quarter of a half is a quarter of
// the output; the half permutes put them in order.
inline void Store128(uint8_t* dst, __m256i c0, __m256i g, __m256i c2) {
  const __m256i alpha = _mm256_set1_epi8(static_cast<char>(0xFF));
  const __m256i c0gLo = _mm256_unpacklo_epi8(c0, g);  // pixels 0..7 | 16..23
  const __m256i c0gHi = _mm256_unpackhi_epi8(c0, g);  // 8..15 | 24..31
  const __m256i c2aLo = _mm256_unpacklo_epi8(c2, alpha);
  const __m256i c2aHi = _mm256_unpackhi_epi8(c2, alpha);
  const __m256i p0 = _mm256_unpacklo_epi16(c0gLo, c2aLo);  // 0..3 | 16..19
  const __m256i p1 = _mm256_unpackhi_epi16(c0gLo, c2aLo);  // 4..7 | 20..23
  const __m256i p2 = _mm256_unpacklo_epi16(c0gHi, c2aHi);  // 8..11 | 24..27
  const __m256i p3 = _mm256_unpackhi_epi16(c0gHi, c2aHi);  // 12..15 | 28..31
  Store32(dst, _mm256_permute2x128_si256(p0, p1, 0x20));
  Store32(dst + 32, _mm256_permute2x128_si256(p2, p3, 0x20));
  Store32(dst + 64, _mm256_permute2x128_si256(p0, p1, 0x31));
  Store32(dst + 96, _mm256_permute2x128_si256(p2, p3, 0x31));
}

// The byte shuffle that gathers one component of 16-byte chunk kChunk (0..2)
// of the 48 output bytes of sixteen 3-byte pixels: chunk byte i is output
// byte 16 kChunk + i, pixel (16 kChunk + i) / 3, component (16 kChunk + i) %
// 3, taken from that pixel's byte of the component's plane where the
// component matches and zero (-1) elsewhere. The same in both 128-bit halves.
struct ShuffleBytes {
  alignas(32) int8_t at[32];
};

constexpr ShuffleBytes ChunkShuffle(int chunk, int component) {
  ShuffleBytes m{};
  for (int i = 0; i < 16; ++i) {
    const int j = 16 * chunk + i;
    m.at[i] = m.at[16 + i] = static_cast<int8_t>(j % 3 == component ? j / 3 : -1);
  }
  return m;
}

template <int kChunk>
inline __m256i Chunk(__m256i c0, __m256i g, __m256i c2) {
  static constexpr ShuffleBytes kC0 = ChunkShuffle(kChunk, 0), kG = ChunkShuffle(kChunk, 1),
                                kC2 = ChunkShuffle(kChunk, 2);
  const auto mask = [](const ShuffleBytes& m) {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(m.at));
  };
  return _mm256_or_si256(
      _mm256_or_si256(_mm256_shuffle_epi8(c0, mask(kC0)), _mm256_shuffle_epi8(g, mask(kG))),
      _mm256_shuffle_epi8(c2, mask(kC2)));
}

// Stores 32 pixels of three bytes (c0, g, c2) at dst. Each 128-bit half's
// sixteen pixels make 48 bytes, chunks k0 k1 k2; the output is k0 k1 k2 of
// the low half, then k0 k1 k2 of the high half.
inline void Store96(uint8_t* dst, __m256i c0, __m256i g, __m256i c2) {
  const __m256i k0 = Chunk<0>(c0, g, c2), k1 = Chunk<1>(c0, g, c2), k2 = Chunk<2>(c0, g, c2);
  Store32(dst, _mm256_permute2x128_si256(k0, k1, 0x20));       // low k0, low k1
  Store32(dst + 32, _mm256_blend_epi32(k2, k0, 0xF0));         // low k2, high k0
  Store32(dst + 64, _mm256_permute2x128_si256(k1, k2, 0x31));  // high k1, high k2
}

// Converts pixels x .. x + 31. kRedFirst: byte 0 red (RGB24, RGBA) or blue
// (BGR24, BGRA). kBytes: 3 or 4.
template <bool kFull, bool kRedFirst, int kBytes>
inline void Step32(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* out, size_t x) {
  const __m256i ys = Load32(y + x), us = Load32(u + x), vs = Load32(v + x);
  // The byte unpacks work within 128-bit halves: lo holds pixels 0..7 and
  // 16..23, hi 8..15 and 24..31, and the packs put them back in order.
  Rgb16 lo, hi;
  if constexpr (kFull) {
    const __m256i zero = _mm256_setzero_si256();
    // U - 128 and V - 128 as signed bytes.
    const __m256i flip = _mm256_set1_epi8(static_cast<char>(0x80));
    const __m256i su = _mm256_xor_si256(us, flip), sv = _mm256_xor_si256(vs, flip);
    lo = FullRange(_mm256_unpacklo_epi8(ys, zero), _mm256_unpacklo_epi8(su, sv));
    hi = FullRange(_mm256_unpackhi_epi8(ys, zero), _mm256_unpackhi_epi8(su, sv));
  } else {
    lo = VideoRange(_mm256_unpacklo_epi8(ys, us), _mm256_unpacklo_epi8(ys, vs));
    hi = VideoRange(_mm256_unpackhi_epi8(ys, us), _mm256_unpackhi_epi8(ys, vs));
  }
  // Saturating packs clamp each lane to 0..255.
  const __m256i r8 = _mm256_packus_epi16(lo.r, hi.r);
  const __m256i g8 = _mm256_packus_epi16(lo.g, hi.g);
  const __m256i b8 = _mm256_packus_epi16(lo.b, hi.b);
  uint8_t* dst = out + x * kBytes;
  if constexpr (kBytes == 4) {
    Store128(dst, kRedFirst ? r8 : b8, g8, kRedFirst ? b8 : r8);
  } else {
    Store96(dst, kRedFirst ? r8 : b8, g8, kRedFirst ? b8 : r8);
  }
}

// Steps of 32; a count that leaves 16 over ends with a step over its last
// 32 pixels, rewriting 16 of them with the same bytes; a count of 16 goes to
// the SSE2 row of the same layout and range (kHalf), which gives the same
// bytes.
template <bool kFull, bool kRedFirst, int kBytes, VectorRow* kHalf>
void VectorRowImpl(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* out,
                   uint32_t count) {
  if (count < 32) {
    kHalf(y, u, v, out, count);
    return;
  }
  size_t x = 0;
  for (; x + 32 <= count; x += 32) Step32<kFull, kRedFirst, kBytes>(y, u, v, out, x);
  if (x < count) Step32<kFull, kRedFirst, kBytes>(y, u, v, out, count - 32);
}

}  // namespace

void Rgb24RowVideoAvx2(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* out,
                       uint32_t count) noexcept {
  VectorRowImpl<false, true, 3, Rgb24RowVideoSse2>(y, u, v, out, count);
}
void Rgb24RowFullAvx2(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* out,
                      uint32_t count) noexcept {
  VectorRowImpl<true, true, 3, Rgb24RowFullSse2>(y, u, v, out, count);
}
void Bgr24RowVideoAvx2(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* out,
                       uint32_t count) noexcept {
  VectorRowImpl<false, false, 3, Bgr24RowVideoSse2>(y, u, v, out, count);
}
void Bgr24RowFullAvx2(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* out,
                      uint32_t count) noexcept {
  VectorRowImpl<true, false, 3, Bgr24RowFullSse2>(y, u, v, out, count);
}
void RgbaRowVideoAvx2(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* out,
                      uint32_t count) noexcept {
  VectorRowImpl<false, true, 4, RgbaRowVideoSse2>(y, u, v, out, count);
}
void RgbaRowFullAvx2(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* out,
                     uint32_t count) noexcept {
  VectorRowImpl<true, true, 4, RgbaRowFullSse2>(y, u, v, out, count);
}
void BgraRowVideoAvx2(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* out,
                      uint32_t count) noexcept {
  VectorRowImpl<false, false, 4, BgraRowVideoSse2>(y, u, v, out, count);
}
void BgraRowFullAvx2(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint8_t* out,
                     uint32_t count) noexcept {
  VectorRowImpl<true, false, 4, BgraRowFullSse2>(y, u, v, out, count);
}

namespace {

// A PixelRow of the AVX2 rows, split as the SSE2 row splits a row (vector
// arithmetic up to the last multiple of 8, portable after it) so that both
// give the same bytes: the pixels up to the last multiple of 16 through the
// AVX2 row, a step of eight left over through the SSE2 row, the last
// count % 8 through the portable row converter.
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

}  // namespace vellum
