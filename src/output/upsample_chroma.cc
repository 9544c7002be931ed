// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Bilinear 4:2:0 chroma upsampling, U and V interpolated together in the two
// 16-bit lanes of one 32-bit word.
#include "output/upsample_chroma.h"

#include <cstddef>

namespace vellum {
namespace {

// U in bits 0..15, V in bits 16..31.
inline uint32_t PackLanes(const uint8_t* u, const uint8_t* v, size_t j) {
  return static_cast<uint32_t>(u[j]) | (static_cast<uint32_t>(v[j]) << 16);
}

// No lane sum below reaches 65536 (at most 8 x 255 + 8 = 2048), so no carry
// crosses from the U lane into the V lane. Shifting the whole word right
// moves low bits of the V lane into the top of the U lane, at bit 12 or
// above; the true U value stays within bits 0..8 (and the junk plus it below
// 65536), so taking the low byte of each lane on storing separates them.
inline void StoreLanes(uint8_t* u, uint8_t* v, size_t i, uint32_t word) {
  u[i] = static_cast<uint8_t>(word);
  v[i] = static_cast<uint8_t>(word >> 16);
}

constexpr uint32_t kRound2 = 0x00020002u;  // +2 in each lane before >> 2
constexpr uint32_t kRound8 = 0x00080008u;  // +8 in each lane before >> 3

// A column with a single chroma column (column 0, and column width - 1 of
// an even width): A = (3 n + f + 2) >> 2, B = (n + 3 f + 2) >> 2.
inline void EdgeColumn(const uint8_t* nu, const uint8_t* nv, const uint8_t* fu, const uint8_t* fv,
                       size_t chromaColumn, size_t column, uint8_t* au, uint8_t* av, uint8_t* bu,
                       uint8_t* bv) {
  const uint32_t n = PackLanes(nu, nv, chromaColumn);
  const uint32_t f = PackLanes(fu, fv, chromaColumn);
  StoreLanes(au, av, column, (3 * n + f + kRound2) >> 2);
  if (bu) StoreLanes(bu, bv, column, (n + 3 * f + kRound2) >> 2);
}

}  // namespace

void UpsampleRowPair(const uint8_t* nu, const uint8_t* nv, const uint8_t* fu, const uint8_t* fv,
                     uint16_t width, uint8_t* au, uint8_t* av, uint8_t* bu, uint8_t* bv) noexcept {
  UpsampleRowPairFrom(nu, nv, fu, fv, width, 0, au, av, bu, bv);
}

// Output columns 2j - 1 and 2j lie between chroma columns j - 1 and j: column
// 2j - 1 a quarter chroma sample from j - 1 towards j, column 2j a quarter
// sample from j towards j - 1, so horizontally and vertically the weights
// are 3/4 and 1/4. With
//   T1 = (3 n(j) + f(j) + n(j-1) + 3 f(j-1) + 8) >> 3
//   T2 = (n(j) + 3 f(j) + 3 n(j-1) + f(j-1) + 8) >> 3
// A[2j-1] = (T1 + n(j-1)) >> 1 is (9 n(j-1) + 3 n(j) + 3 f(j-1) + f(j)) / 16
// to within one, and the other three outputs follow by symmetry.
void UpsampleRowPairFrom(const uint8_t* nu, const uint8_t* nv, const uint8_t* fu, const uint8_t* fv,
                         uint16_t width, uint16_t first, uint8_t* au, uint8_t* av, uint8_t* bu,
                         uint8_t* bv) noexcept {
  size_t j = first;
  if (j == 0) {
    EdgeColumn(nu, nv, fu, fv, 0, 0, au, av, bu, bv);
    j = 1;
  }
  const size_t pairs = (width - 1u) >> 1;  // chroma columns j = 1 .. pairs
  uint32_t np = PackLanes(nu, nv, j - 1);
  uint32_t fp = PackLanes(fu, fv, j - 1);
  for (; j <= pairs; ++j) {
    const uint32_t nc = PackLanes(nu, nv, j);
    const uint32_t fc = PackLanes(fu, fv, j);
    const uint32_t t1 = (3 * nc + fc + np + 3 * fp + kRound8) >> 3;
    const uint32_t t2 = (nc + 3 * fc + 3 * np + fp + kRound8) >> 3;
    StoreLanes(au, av, 2 * j - 1, (t1 + np) >> 1);
    StoreLanes(au, av, 2 * j, (t2 + nc) >> 1);
    if (bu) {
      StoreLanes(bu, bv, 2 * j - 1, (t2 + fp) >> 1);
      StoreLanes(bu, bv, 2 * j, (t1 + fc) >> 1);
    }
    np = nc;
    fp = fc;
  }
  if ((width & 1) == 0) {
    EdgeColumn(nu, nv, fu, fv, width / 2u - 1u, width - 1u, au, av, bu, bv);
  }
}

}  // namespace vellum
