// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// SSE2 bilinear upsampling of a pair of 4:2:0 chroma rows, eight chroma
// columns per 16-bit vector.
#include "output/upsample_chroma_sse2.h"

#include <emmintrin.h>

#include <cstddef>

namespace vellum {
namespace {

// Chroma columns j .. j + 7 of each plane take the neighbours j - 1 .. j + 6
// as the vector one lane to the left, loaded from one byte earlier. Per
// lane, with n and f the near and far row:
//   s = n(j) + f(j-1), d = f(j) + n(j-1), m = s + d + 8
//   T1 = (m + 2 s) >> 3 = (3 n(j) + f(j) + n(j-1) + 3 f(j-1) + 8) >> 3
//   T2 = (m + 2 d) >> 3 = (n(j) + 3 f(j) + 3 n(j-1) + f(j-1) + 8) >> 3
//   A[2j-1] = (T1 + n(j-1)) >> 1, A[2j] = (T2 + n(j)) >> 1
//   B[2j-1] = (T2 + f(j-1)) >> 1, B[2j] = (T1 + f(j)) >> 1
// No lane exceeds 8 x 255 + 8 = 2048, so the 16-bit sums are the exact
// integers of the portable code and the logical shifts its >>. Every result
// is at most 255: putting A[2j] in the high byte of the lane that holds
// A[2j-1] in its low byte lays out 16 output bytes in column order, from
// column 2j - 1.
struct Rows {
  __m128i np, nc, fp, fc;  // n(j-1), n(j), f(j-1), f(j)
};

inline __m128i Interleave(__m128i odd, __m128i even) {
  return _mm_or_si128(odd, _mm_slli_epi16(even, 8));
}

template <bool kBoth>
inline void Interpolate(const Rows& in, uint8_t* a, uint8_t* b) {
  const __m128i s = _mm_add_epi16(in.nc, in.fp);
  const __m128i d = _mm_add_epi16(in.fc, in.np);
  const __m128i m = _mm_add_epi16(_mm_add_epi16(s, d), _mm_set1_epi16(8));
  const __m128i t1 = _mm_srli_epi16(_mm_add_epi16(m, _mm_add_epi16(s, s)), 3);
  const __m128i t2 = _mm_srli_epi16(_mm_add_epi16(m, _mm_add_epi16(d, d)), 3);
  const __m128i aOdd = _mm_srli_epi16(_mm_add_epi16(t1, in.np), 1);
  const __m128i aEven = _mm_srli_epi16(_mm_add_epi16(t2, in.nc), 1);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(a), Interleave(aOdd, aEven));
  if constexpr (kBoth) {
    const __m128i bOdd = _mm_srli_epi16(_mm_add_epi16(t2, in.fp), 1);
    const __m128i bEven = _mm_srli_epi16(_mm_add_epi16(t1, in.fc), 1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(b), Interleave(bOdd, bEven));
  }
}

inline __m128i Load16(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline __m128i Load8(const uint8_t* p) {
  return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}

// Chroma columns j .. j + 15 of one plane: reads columns j - 1 .. j + 15,
// writes output columns 2j - 1 .. 2j + 30 of a (and b).
template <bool kBoth>
inline void Step16(const uint8_t* n, const uint8_t* f, size_t j, uint8_t* a, uint8_t* b) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i np = Load16(n + j - 1), nc = Load16(n + j);
  const __m128i fp = Load16(f + j - 1), fc = Load16(f + j);
  const size_t at = 2 * j - 1;
  Interpolate<kBoth>({_mm_unpacklo_epi8(np, zero), _mm_unpacklo_epi8(nc, zero),
                      _mm_unpacklo_epi8(fp, zero), _mm_unpacklo_epi8(fc, zero)},
                     a + at, b + at);
  Interpolate<kBoth>({_mm_unpackhi_epi8(np, zero), _mm_unpackhi_epi8(nc, zero),
                      _mm_unpackhi_epi8(fp, zero), _mm_unpackhi_epi8(fc, zero)},
                     a + at + 16, b + at + 16);
}

// Chroma columns j .. j + 7: reads columns j - 1 .. j + 7, writes output
// columns 2j - 1 .. 2j + 14.
template <bool kBoth>
inline void Step8(const uint8_t* n, const uint8_t* f, size_t j, uint8_t* a, uint8_t* b) {
  const __m128i zero = _mm_setzero_si128();
  const size_t at = 2 * j - 1;
  Interpolate<kBoth>(
      {_mm_unpacklo_epi8(Load8(n + j - 1), zero), _mm_unpacklo_epi8(Load8(n + j), zero),
       _mm_unpacklo_epi8(Load8(f + j - 1), zero), _mm_unpacklo_epi8(Load8(f + j), zero)},
      a + at, b + at);
}

// Runs the whole steps over chroma columns 1 .. pairs (the interior ones;
// every step reads at most up to column pairs) and returns the first column
// left over.
template <bool kBoth>
size_t InteriorSteps(const uint8_t* nu, const uint8_t* nv, const uint8_t* fu, const uint8_t* fv,
                     size_t pairs, uint8_t* au, uint8_t* av, uint8_t* bu, uint8_t* bv) {
  size_t j = 1;
  for (; j + 15 <= pairs; j += 16) {
    Step16<kBoth>(nu, fu, j, au, bu);
    Step16<kBoth>(nv, fv, j, av, bv);
  }
  if (j + 7 <= pairs) {
    Step8<kBoth>(nu, fu, j, au, bu);
    Step8<kBoth>(nv, fv, j, av, bv);
    j += 8;
  }
  return j;
}

}  // namespace

void UpsampleRowPairSse2(const uint8_t* nu, const uint8_t* nv, const uint8_t* fu, const uint8_t* fv,
                         uint16_t width, uint8_t* au, uint8_t* av, uint8_t* bu,
                         uint8_t* bv) noexcept {
  const size_t pairs = (width - 1u) >> 1;
  const size_t next = bu ? InteriorSteps<true>(nu, nv, fu, fv, pairs, au, av, bu, bv)
                         : InteriorSteps<false>(nu, nv, fu, fv, pairs, au, av, bu, bv);
  // A row of width 1 is column 0 alone: the left edge.
  UpsampleRowPair(nu, nv, fu, fv, 1, au, av, bu, bv);
  UpsampleRowPairFrom(nu, nv, fu, fv, width, static_cast<uint16_t>(next), au, av, bu, bv);
}

}  // namespace vellum
