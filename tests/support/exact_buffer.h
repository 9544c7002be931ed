// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// ExactBuffer: input bytes copied into a heap block of exactly their size, so
// that a read one byte past the end trips AddressSanitizer.
#ifndef VELLUM_TESTS_SUPPORT_EXACT_BUFFER_H_
#define VELLUM_TESTS_SUPPORT_EXACT_BUFFER_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vellum::test {

class ExactBuffer {
 public:
  // A copy of bytes[0..size).
  ExactBuffer(const uint8_t* bytes, size_t size);
  // A copy of all of `bytes`.
  explicit ExactBuffer(const std::vector<uint8_t>& bytes);
  // A copy of the first `prefix` bytes of `bytes` (prefix <= bytes.size()).
  ExactBuffer(const std::vector<uint8_t>& bytes, size_t prefix);
  ~ExactBuffer();

  ExactBuffer(const ExactBuffer&) = delete;
  ExactBuffer& operator=(const ExactBuffer&) = delete;
  ExactBuffer(ExactBuffer&& other) noexcept;
  ExactBuffer& operator=(ExactBuffer&& other) noexcept;

  // Never null, even for size 0 (a block with no accessible bytes).
  uint8_t* data() { return data_; }
  const uint8_t* data() const { return data_; }
  // The byte count as the library's interfaces take it.
  int32_t size() const { return static_cast<int32_t>(size_); }

 private:
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace vellum::test

#endif  // VELLUM_TESTS_SUPPORT_EXACT_BUFFER_H_
