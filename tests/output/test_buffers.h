// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Buffers for the output tests: exact-size input planes whose last byte ends
// the allocation (so over-reads trip AddressSanitizer), guarded output, and
// the seed of the randomised cases.
#ifndef VELLUM_TESTS_OUTPUT_TEST_BUFFERS_H_
#define VELLUM_TESTS_OUTPUT_TEST_BUFFERS_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace vellum::testing {

// size bytes ending exactly at the end of a heap block; `offset` extra bytes
// in front make the start unaligned.
class ExactBytes {
 public:
  explicit ExactBytes(size_t size, size_t offset = 0) : block_(size + offset), offset_(offset) {}
  uint8_t* data() { return block_.data() + offset_; }
  const uint8_t* data() const { return block_.data() + offset_; }
  size_t size() const { return block_.size() - offset_; }
  uint8_t& operator[](size_t i) { return data()[i]; }
  uint8_t operator[](size_t i) const { return data()[i]; }

 private:
  std::vector<uint8_t> block_;
  size_t offset_;
};

// size bytes pre-filled with `fill`, between guard zones of a sentinel.
class GuardedBytes {
 public:
  static constexpr size_t kGuard = 64;
  static constexpr uint8_t kSentinel = 0xC3;

  explicit GuardedBytes(size_t size, uint8_t fill = 0xEE) : block_(size + 2 * kGuard, fill) {
    std::fill_n(block_.begin(), kGuard, kSentinel);
    std::fill_n(block_.end() - kGuard, kGuard, kSentinel);
  }
  uint8_t* data() { return block_.data() + kGuard; }
  const uint8_t* data() const { return block_.data() + kGuard; }
  size_t size() const { return block_.size() - 2 * kGuard; }
  uint8_t operator[](size_t i) const { return data()[i]; }
  std::vector<uint8_t> bytes() const { return std::vector<uint8_t>(data(), data() + size()); }
  bool GuardsIntact() const {
    for (size_t i = 0; i < kGuard; ++i) {
      if (block_[i] != kSentinel || block_[block_.size() - 1 - i] != kSentinel) return false;
    }
    return true;
  }
  bool AllEqual(uint8_t value) const {
    for (size_t i = 0; i < size(); ++i) {
      if (data()[i] != value) return false;
    }
    return true;
  }

 private:
  std::vector<uint8_t> block_;
};

// The seed of randomised cases: VELLUM_TEST_SEED when set, else a fixed one.
// Tests put it in their failure messages so that a failure can be rerun.
inline uint32_t TestSeed() {
  const char* env = std::getenv("VELLUM_TEST_SEED");
  return env ? static_cast<uint32_t>(std::strtoul(env, nullptr, 0)) : 20260101u;
}

inline void FillRandom(uint8_t* p, size_t n, std::mt19937* rng, int lo = 0, int hi = 255) {
  std::uniform_int_distribution<int> dist(lo, hi);
  for (size_t i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(dist(*rng));
}

// `rows` rows of `width` bytes from src (rows srcStride apart) copied to rows
// `stride` bytes apart, with random bytes between them, as a decoder's frame
// holds a plane; the last row ends the allocation.
inline ExactBytes CopyAtStride(const uint8_t* src, int width, int rows, int srcStride, int stride,
                               std::mt19937* rng) {
  ExactBytes plane(static_cast<size_t>(stride) * (rows - 1) + width, 1);
  FillRandom(plane.data(), plane.size(), rng);
  for (int r = 0; r < rows; ++r) {
    std::memcpy(plane.data() + static_cast<size_t>(r) * stride,
                src + static_cast<size_t>(r) * srcStride, width);
  }
  return plane;
}

}  // namespace vellum::testing

#endif  // VELLUM_TESTS_OUTPUT_TEST_BUFFERS_H_
