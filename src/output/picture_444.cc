// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Preparation of a YUV picture as three full-size planes for the converters.
#include "output/picture_444.h"

#include <cstring>

#include "output/convert_routines.h"
#include "output/upsample_chroma.h"
#include "platform/allocator.h"

namespace vellum {

Picture444::Picture444() noexcept
    : y(nullptr), u(nullptr), v(nullptr), stride(0), scratch_(nullptr) {}

Picture444::~Picture444() {
  platform::Free(scratch_);
}

bool Picture444::Prepare(int32_t chromaIdc, const uint8_t* srcY, const uint8_t* srcU,
                         const uint8_t* srcV, uint16_t width, uint16_t height,
                         int32_t srcStride) noexcept {
  if (chromaIdc == CHROMA_444) {
    if (srcStride < width) return false;
    y = srcY;
    u = srcU;
    v = srcV;
    stride = static_cast<size_t>(srcStride);
    return true;
  }
  if (chromaIdc != CHROMA_420) return false;
  const int32_t evenWidth = (width + 1) & ~1;
  if (srcStride < evenWidth) return false;

  const uint64_t planeSize = static_cast<uint64_t>(width) * height;
  const uint64_t blockSize = 3 * planeSize;  // below 2^34: no overflow
  if (blockSize > SIZE_MAX) return false;
  platform::Free(scratch_);
  scratch_ = static_cast<uint8_t*>(platform::Alloc(static_cast<size_t>(blockSize)));
  if (!scratch_) return false;

  const size_t n = static_cast<size_t>(planeSize);
  uint8_t* p0 = scratch_;
  uint8_t* p1 = scratch_ + n;
  uint8_t* p2 = scratch_ + 2 * n;
  UpsampleChroma420(width, height, srcU, srcV, p1, p2, srcStride / 2);
  const size_t luma = static_cast<size_t>(srcStride);
  for (size_t row = 0; row < height; ++row) {
    std::memcpy(p0 + row * width, srcY + row * luma, width);
  }
  y = p0;
  u = p1;
  v = p2;
  stride = width;
  return true;
}

}  // namespace vellum
