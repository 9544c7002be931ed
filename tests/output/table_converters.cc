// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The whole-plane chroma upsampling of the conversion tests.
#include "output/table_converters.h"

#include <cstddef>

#include "output/upsample_chroma.h"

namespace vellum::test {

void UpsampleChromaPlanes(uint16_t width, uint16_t height, const uint8_t* u, const uint8_t* v,
                          uint8_t* uOut, uint8_t* vOut, int32_t chromaStride) noexcept {
  const size_t w = width;
  const size_t cs = static_cast<size_t>(chromaStride);
  auto cu = [&](size_t k) { return u + k * cs; };
  auto cv = [&](size_t k) { return v + k * cs; };
  auto ou = [&](size_t row) { return uOut + row * w; };
  auto ov = [&](size_t row) { return vOut + row * w; };
  // Row 0 lies a quarter of a chroma row above chroma row 0's centre: the
  // edge row is repeated.
  UpsampleRowPair(cu(0), cv(0), cu(0), cv(0), width, ou(0), ov(0), nullptr, nullptr);
  // Rows y - 1 and y lie between chroma rows y / 2 - 1 and y / 2.
  for (size_t y = 2; y < height; y += 2) {
    const size_t k = y / 2;
    UpsampleRowPair(cu(k - 1), cv(k - 1), cu(k), cv(k), width, ou(y - 1), ov(y - 1), ou(y), ov(y));
  }
  // An even height leaves its last row below the last chroma row's centre.
  if ((height & 1) == 0 && height > 1) {
    const size_t k = height / 2 - 1;
    UpsampleRowPair(cu(k), cv(k), cu(k), cv(k), width, ou(height - 1u), ov(height - 1u), nullptr,
                    nullptr);
  }
}

}  // namespace vellum::test
