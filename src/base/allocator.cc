// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// C-heap allocation with a per-thread failure hook for tests.
#include "base/allocator.h"

#include <cstdint>
#include <cstdlib>

namespace vellum::base {

namespace {
thread_local long g_failAfter = -1;
}  // namespace

bool AllocationPermitted() noexcept {
  if (g_failAfter == 0) {
    g_failAfter = -1;
    return false;
  }
  if (g_failAfter > 0) --g_failAfter;
  return true;
}

void* Alloc(size_t size) noexcept {
  if (size == 0 || !AllocationPermitted()) return nullptr;
  return std::malloc(size);
}

void* AllocArray(size_t count, size_t size) noexcept {
  if (size != 0 && count > SIZE_MAX / size) return nullptr;
  return Alloc(count * size);
}

void Free(void* p) noexcept {
  std::free(p);
}

void FailAllocationAfter(long successes) noexcept {
  g_failAfter = successes < 0 ? -1 : successes;
}

}  // namespace vellum::base
