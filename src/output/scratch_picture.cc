// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Allocation of the ScratchPicture's block.
#include "output/scratch_picture.h"

#include <cstddef>

#include "base/allocator.h"

namespace vellum {

ScratchPicture::~ScratchPicture() {
  base::Free(y_);
}

bool ScratchPicture::Allocate(int32_t width, int32_t height, bool chroma444) noexcept {
  if (y_ || width <= 0 || height <= 0) return false;
  if (!chroma444 && ((width | height) & 1)) return false;
  const uint64_t n = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  const uint64_t bytes = chroma444 ? 3 * n : n + n / 2;  // n < 2^62: 3 n cannot wrap
  if (bytes > SIZE_MAX) return false;
  uint8_t* block = static_cast<uint8_t*>(base::Alloc(static_cast<size_t>(bytes)));
  if (!block) return false;
  const size_t plane = static_cast<size_t>(n);
  y_ = block;
  u_ = block + plane;
  v_ = chroma444 ? block + 2 * plane : block + plane + plane / 4;
  width_ = width;
  height_ = height;
  return true;
}

}  // namespace vellum
