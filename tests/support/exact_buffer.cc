// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// ExactBuffer: exact-size heap copies of test inputs.
#include "support/exact_buffer.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace vellum::test {

ExactBuffer::ExactBuffer(const uint8_t* bytes, size_t size)
    : data_(new uint8_t[size]), size_(size) {
  if (size != 0) std::memcpy(data_, bytes, size);
}

ExactBuffer::ExactBuffer(const std::vector<uint8_t>& bytes)
    : ExactBuffer(bytes.data(), bytes.size()) {}

namespace {

// A prefix longer than the bytes is a broken test; stop it loudly.
size_t CheckedPrefix(const std::vector<uint8_t>& bytes, size_t prefix) {
  if (prefix > bytes.size()) std::abort();
  return prefix;
}

}  // namespace

ExactBuffer::ExactBuffer(const std::vector<uint8_t>& bytes, size_t prefix)
    : ExactBuffer(bytes.data(), CheckedPrefix(bytes, prefix)) {}

ExactBuffer::~ExactBuffer() {
  delete[] data_;
}

ExactBuffer::ExactBuffer(ExactBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

ExactBuffer& ExactBuffer::operator=(ExactBuffer&& other) noexcept {
  if (this != &other) {
    delete[] data_;
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

}  // namespace vellum::test
