// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The C-heap allocator every part of the library allocates through, with a
// test hook that makes the Nth allocation fail so error paths can be driven.
#ifndef VELLUM_BASE_ALLOCATOR_H_
#define VELLUM_BASE_ALLOCATOR_H_

#include <cstddef>
#include <new>
#include <utility>

namespace vellum::base {

// malloc that honours the failure hook; null on failure or for size 0.
[[nodiscard]] void* Alloc(size_t size) noexcept;
// count * size bytes, null when the product overflows.
[[nodiscard]] void* AllocArray(size_t count, size_t size) noexcept;
void Free(void* p) noexcept;

// Counts one allocation against the failure hook: false when this one is to fail. For
// allocations that a system function makes instead of Alloc.
[[nodiscard]] bool AllocationPermitted() noexcept;

// Test hook: the allocation after `successes` more successful ones fails;
// a negative value switches the hook off. Per thread.
void FailAllocationAfter(long successes) noexcept;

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
