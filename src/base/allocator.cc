// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// C-heap allocation.
#include "base/allocator.h"

#include <cstdint>
#include <cstdlib>

namespace vellum::base {

void* Alloc(size_t size) noexcept {
  if (size == 0) return nullptr;
#ifdef VELLUM_TEST_HOOKS
  if (!AllocationPermitted()) return nullptr;
#endif
  return std::malloc(size);
}

void* AllocArray(size_t count, size_t size) noexcept {
  if (size != 0 && count > SIZE_MAX / size) return nullptr;
  return Alloc(count * size);
}

void Free(void* p) noexcept {
  std::free(p);
}

}  // namespace vellum::base
