// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// AVX2 bilinear upsampling of a pair of 4:2:0 chroma rows: the SSE2
// upsampler's sums (see upsample_chroma_sse2.cc) over 32 chroma columns per
// step.
#include "output/upsample_chroma_avx2.h"

#include <immintrin.h>

#include <cstddef>

#include "output/upsample_chroma_sse2.h"

namespace vellum {
namespace {

// T1 - 1 = (3 s + d) >> 3 and T2 - 1 = (s + 3 d) >> 3 in 16-bit lanes, with
// s = n(j) + f(j-1) and d = f(j) + n(j-1).
inline void SumLanes(__m256i np, __m256i nc, __m256i fp, __m256i fc, __m256i* t1, __m256i* t2) {
  const __m256i s = _mm256_add_epi16(nc, fp);
  const __m256i d = _mm256_add_epi16(fc, np);
  const __m256i sd = _mm256_add_epi16(s, d);
  *t1 = _mm256_srli_epi16(_mm256_add_epi16(sd, _mm256_add_epi16(s, s)), 3);
  *t2 = _mm256_srli_epi16(_mm256_add_epi16(sd, _mm256_add_epi16(d, d)), 3);
}

inline __m256i Load32(const uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

inline void Store32(uint8_t* p, __m256i x) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), x);
}

// Interleaves 32 odd and 32 even output columns into 64 bytes at p. The
// byte unpacks work within each 128-bit half (columns 0..7 and 16..23 low,
// 8..15 and 24..31 high); the half permutes put them back in order.
inline void StoreInterleaved(uint8_t* p, __m256i odd, __m256i even) {
  const __m256i lo = _mm256_unpacklo_epi8(odd, even);
  const __m256i hi = _mm256_unpackhi_epi8(odd, even);
  Store32(p, _mm256_permute2x128_si256(lo, hi, 0x20));
  Store32(p + 32, _mm256_permute2x128_si256(lo, hi, 0x31));
}

// Chroma columns j .. j + 31 of one plane: reads columns j - 1 .. j + 31,
// writes output columns 2j - 1 .. 2j + 62 of a (and b). Widening with the
// unpacks and narrowing with the pack work within the same 128-bit halves,
// so the sums come back in column order.
template <bool kBoth>
inline void Step32(const uint8_t* n, const uint8_t* f, size_t j, uint8_t* a, uint8_t* b) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i np = Load32(n + j - 1), nc = Load32(n + j);
  const __m256i fp = Load32(f + j - 1), fc = Load32(f + j);
  __m256i lo1, lo2, hi1, hi2;
  SumLanes(_mm256_unpacklo_epi8(np, zero), _mm256_unpacklo_epi8(nc, zero),
           _mm256_unpacklo_epi8(fp, zero), _mm256_unpacklo_epi8(fc, zero), &lo1, &lo2);
  SumLanes(_mm256_unpackhi_epi8(np, zero), _mm256_unpackhi_epi8(nc, zero),
           _mm256_unpackhi_epi8(fp, zero), _mm256_unpackhi_epi8(fc, zero), &hi1, &hi2);
  const __m256i t1 = _mm256_packus_epi16(lo1, hi1);
  const __m256i t2 = _mm256_packus_epi16(lo2, hi2);
  const size_t at = 2 * j - 1;
  StoreInterleaved(a + at, _mm256_avg_epu8(t1, np), _mm256_avg_epu8(t2, nc));
  if constexpr (kBoth) StoreInterleaved(b + at, _mm256_avg_epu8(t2, fp), _mm256_avg_epu8(t1, fc));
}

// Interior chroma columns 1 .. pairs (pairs at least 32) in whole steps; a
// last step that would pass column pairs starts at pairs - 31 instead.
template <bool kBoth>
void InteriorSteps(const uint8_t* nu, const uint8_t* nv, const uint8_t* fu, const uint8_t* fv,
                   size_t pairs, uint8_t* au, uint8_t* av, uint8_t* bu, uint8_t* bv) {
  size_t j = 1;
  for (; j + 31 <= pairs; j += 32) {
    Step32<kBoth>(nu, fu, j, au, bu);
    Step32<kBoth>(nv, fv, j, av, bv);
  }
  if (j <= pairs) {
    Step32<kBoth>(nu, fu, pairs - 31, au, bu);
    Step32<kBoth>(nv, fv, pairs - 31, av, bv);
  }
}

constexpr size_t kStepColumns = 32;

}  // namespace

void UpsampleRowPairAvx2(const uint8_t* nu, const uint8_t* nv, const uint8_t* fu, const uint8_t* fv,
                         uint16_t width, uint8_t* au, uint8_t* av, uint8_t* bu,
                         uint8_t* bv) noexcept {
  const size_t pairs = (width - 1u) >> 1;
  if (pairs < kStepColumns) {
    UpsampleRowPairSse2(nu, nv, fu, fv, width, au, av, bu, bv);
    return;
  }
  if (bu) {
    InteriorSteps<true>(nu, nv, fu, fv, pairs, au, av, bu, bv);
  } else {
    InteriorSteps<false>(nu, nv, fu, fv, pairs, au, av, bu, bv);
  }
  // Column 0, and for an even width the last column.
  UpsampleRowPair(nu, nv, fu, fv, 1, au, av, bu, bv);
  UpsampleRowPairFrom(nu, nv, fu, fv, width, static_cast<uint16_t>(pairs + 1), au, av, bu, bv);
}

}  // namespace vellum
