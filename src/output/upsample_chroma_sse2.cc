// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// SSE2 bilinear upsampling of a pair of 4:2:0 chroma rows: sums in 16-bit
// lanes, the final halving as a byte average.
#include "output/upsample_chroma_sse2.h"

#include <emmintrin.h>

#include <cstddef>

namespace vellum {
namespace {

// Chroma columns j .. j + 15 of a plane take the neighbours j - 1 .. j + 14
// as the vector one byte to the left, loaded from one byte earlier. Per
// column, with n and f the near and far row, s = n(j) + f(j-1) and
// d = f(j) + n(j-1):
//   T1 = (3 n(j) + f(j) + n(j-1) + 3 f(j-1) + 8) >> 3 = (3 s + d + 8) >> 3
//   T2 = (n(j) + 3 f(j) + 3 n(j-1) + f(j-1) + 8) >> 3 = (s + 3 d + 8) >> 3
// Since (x + 8) >> 3 = (x >> 3) + 1, T1 - 1 = (3 s + d) >> 3 and
// T2 - 1 = (s + 3 d) >> 3; these sums (at most 8 x 255) are formed exactly in
// 16-bit lanes and the results (at most 255) packed back to bytes unchanged.
// Then each output (T + c) >> 1 equals ((T - 1) + c + 1) >> 1, the rounding
// byte average _mm_avg_epu8 of T - 1 and the sample c as loaded:
//   A[2j-1] = avg(T1 - 1, n(j-1)), A[2j] = avg(T2 - 1, n(j))
//   B[2j-1] = avg(T2 - 1, f(j-1)), B[2j] = avg(T1 - 1, f(j))
// Interleaving the odd and the even outputs lays them out in column order,
// from column 2j - 1.
struct Sums {
  __m128i t1;  // T1 - 1 per column
  __m128i t2;  // T2 - 1 per column
};

// T1 - 1 and T2 - 1 in 16-bit lanes from the widened samples.
inline void SumLanes(__m128i np, __m128i nc, __m128i fp, __m128i fc, __m128i* t1, __m128i* t2) {
  const __m128i s = _mm_add_epi16(nc, fp);
  const __m128i d = _mm_add_epi16(fc, np);
  const __m128i sd = _mm_add_epi16(s, d);
  *t1 = _mm_srli_epi16(_mm_add_epi16(sd, _mm_add_epi16(s, s)), 3);
  *t2 = _mm_srli_epi16(_mm_add_epi16(sd, _mm_add_epi16(d, d)), 3);
}

// Sixteen columns from 16 samples of each of the four rows.
inline Sums Sums16(__m128i np, __m128i nc, __m128i fp, __m128i fc) {
  const __m128i zero = _mm_setzero_si128();
  __m128i lo1, lo2, hi1, hi2;
  SumLanes(_mm_unpacklo_epi8(np, zero), _mm_unpacklo_epi8(nc, zero), _mm_unpacklo_epi8(fp, zero),
           _mm_unpacklo_epi8(fc, zero), &lo1, &lo2);
  SumLanes(_mm_unpackhi_epi8(np, zero), _mm_unpackhi_epi8(nc, zero), _mm_unpackhi_epi8(fp, zero),
           _mm_unpackhi_epi8(fc, zero), &hi1, &hi2);
  return {_mm_packus_epi16(lo1, hi1), _mm_packus_epi16(lo2, hi2)};
}

// Eight columns from 8 samples of each row (the low bytes; the results are
// in the low 8 bytes).
inline Sums Sums8(__m128i np, __m128i nc, __m128i fp, __m128i fc) {
  const __m128i zero = _mm_setzero_si128();
  __m128i t1, t2;
  SumLanes(_mm_unpacklo_epi8(np, zero), _mm_unpacklo_epi8(nc, zero), _mm_unpacklo_epi8(fp, zero),
           _mm_unpacklo_epi8(fc, zero), &t1, &t2);
  return {_mm_packus_epi16(t1, zero), _mm_packus_epi16(t2, zero)};
}

inline __m128i Load16(const uint8_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline __m128i Load8(const uint8_t* p) {
  return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}

inline void Store16(uint8_t* p, __m128i x) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), x);
}

// Chroma columns j .. j + 15 of one plane: reads columns j - 1 .. j + 15,
// writes output columns 2j - 1 .. 2j + 30 of a (and b).
template <bool kBoth>
inline void Step16(const uint8_t* n, const uint8_t* f, size_t j, uint8_t* a, uint8_t* b) {
  const __m128i np = Load16(n + j - 1), nc = Load16(n + j);
  const __m128i fp = Load16(f + j - 1), fc = Load16(f + j);
  const Sums t = Sums16(np, nc, fp, fc);
  const size_t at = 2 * j - 1;
  const __m128i aOdd = _mm_avg_epu8(t.t1, np), aEven = _mm_avg_epu8(t.t2, nc);
  Store16(a + at, _mm_unpacklo_epi8(aOdd, aEven));
  Store16(a + at + 16, _mm_unpackhi_epi8(aOdd, aEven));
  if constexpr (kBoth) {
    const __m128i bOdd = _mm_avg_epu8(t.t2, fp), bEven = _mm_avg_epu8(t.t1, fc);
    Store16(b + at, _mm_unpacklo_epi8(bOdd, bEven));
    Store16(b + at + 16, _mm_unpackhi_epi8(bOdd, bEven));
  }
}

// Chroma columns j .. j + 7: reads columns j - 1 .. j + 7, writes output
// columns 2j - 1 .. 2j + 14.
template <bool kBoth>
inline void Step8(const uint8_t* n, const uint8_t* f, size_t j, uint8_t* a, uint8_t* b) {
  const __m128i np = Load8(n + j - 1), nc = Load8(n + j);
  const __m128i fp = Load8(f + j - 1), fc = Load8(f + j);
  const Sums t = Sums8(np, nc, fp, fc);
  const size_t at = 2 * j - 1;
  Store16(a + at, _mm_unpacklo_epi8(_mm_avg_epu8(t.t1, np), _mm_avg_epu8(t.t2, nc)));
  if constexpr (kBoth) {
    Store16(b + at, _mm_unpacklo_epi8(_mm_avg_epu8(t.t2, fp), _mm_avg_epu8(t.t1, fc)));
  }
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
