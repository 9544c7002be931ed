// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The C-heap allocator every part of the library allocates through. Test
// builds make it consult the allocation-failure hook (base/allocation_failure.h).
#ifndef VELLUM_BASE_ALLOCATOR_H_
#define VELLUM_BASE_ALLOCATOR_H_

#include <cstddef>
#include <new>
#include <utility>

namespace vellum::base {

// malloc; null on failure or for size 0.
[[nodiscard]] void* Alloc(size_t size) noexcept;
// count * size bytes, null when the product overflows.
[[nodiscard]] void* AllocArray(size_t count, size_t size) noexcept;
void Free(void* p) noexcept;

#ifdef VELLUM_TEST_HOOKS
// Test builds only: counts one allocation against the failure hook, false
// when this one is to fail. Also for allocations that a system function makes
// instead of Alloc.
[[nodiscard]] bool AllocationPermitted() noexcept;
#endif

// Constructs a T in memory from Alloc; null when it cannot be allocated.
template <typename T, typename... Args>
[[nodiscard]] T* New(Args&&... args) noexcept {
  void* p = Alloc(sizeof(T));
  return p ? new (p) T(std::forward<Args>(args)...) : nullptr;
}

// Destroys and frees an object made by New; null is ignored.
template <typename T>
void Delete(T* object) noexcept {
  if (object) {
    object->~T();
    Free(object);
  }
}

}  // namespace vellum::base

#endif  // VELLUM_BASE_ALLOCATOR_H_
