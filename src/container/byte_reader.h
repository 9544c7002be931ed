// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// ByteReader: a bounds-checked little-endian reader over untrusted file bytes.
#ifndef VELLUM_CONTAINER_BYTE_READER_H_
#define VELLUM_CONTAINER_BYTE_READER_H_

#include <cstdint>

namespace vellum {

// Reads fields from data[0..size) at a position that never leaves [0, size].
// Offsets and lengths are 64-bit so that a file's 32-bit values can be added
// without wrapping; every bound is tested against what is left, by
// subtraction. A read past the end sets a sticky error and yields zeros, so a
// run of field reads can be checked once before any value is used.
class ByteReader {
 public:
  // Null data or a size below 1 reads as empty.
  ByteReader(const uint8_t* data, int64_t size)
      : data_(data), size_(data != nullptr && size > 0 ? size : 0) {}

  int64_t size() const { return size_; }
  const uint8_t* data() const { return data_; }
  int64_t pos() const { return pos_; }
  int64_t left() const { return size_ - pos_; }
  bool failed() const { return failed_; }

  // True when n bytes lie at the current position.
  bool Has(int64_t n) const { return n >= 0 && n <= size_ - pos_; }

  // True when n bytes lie at offset `at`; false for negative arguments.
  bool HasAt(int64_t at, int64_t n) const {
    return at >= 0 && n >= 0 && at <= size_ && n <= size_ - at;
  }

  // Moves to an absolute offset in [0, size]; otherwise fails and stays.
  bool Seek(int64_t offset) {
    if (offset < 0 || offset > size_) return Fail();
    pos_ = offset;
    return true;
  }

  // Moves n bytes on when they lie inside; otherwise fails and stays.
  bool Skip(int64_t n) {
    if (!Has(n)) return Fail();
    pos_ += n;
    return true;
  }

  uint8_t U8() { return static_cast<uint8_t>(Take(1)); }
  uint16_t U16() { return static_cast<uint16_t>(Take(2)); }
  uint32_t U24() { return static_cast<uint32_t>(Take(3)); }
  uint32_t U32() { return static_cast<uint32_t>(Take(4)); }

  // Address of the byte at the current position (one past the end at size).
  const uint8_t* Here() const { return data_ + pos_; }

 private:
  bool Fail() {
    failed_ = true;
    return false;
  }

  // Assembles n little-endian bytes (n <= 4); 0 and the error when they do
  // not all lie inside.
  uint64_t Take(int n) {
    if (failed_ || !Has(n)) {
      Fail();
      return 0;
    }
    uint64_t value = 0;
    for (int i = 0; i < n; ++i) value |= static_cast<uint64_t>(data_[pos_ + i]) << (8 * i);
    pos_ += n;
    return value;
  }

  const uint8_t* data_;
  int64_t size_;
  int64_t pos_ = 0;
  bool failed_ = false;
};

}  // namespace vellum

#endif  // VELLUM_CONTAINER_BYTE_READER_H_
