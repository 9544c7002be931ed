// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// A bit reader over one HEVC NAL unit that drops emulation-prevention bytes.
#ifndef VELLUM_TOOLS_PACK_RBSP_READER_H_
#define VELLUM_TOOLS_PACK_RBSP_READER_H_

#include <cstddef>
#include <cstdint>

namespace vellum::tools {

// Reads bits most significant first from data[0..size), skipping every 0x03
// that follows two zero bytes (00 00 03 is how a stream escapes 00 00 0x).
// Once the bytes run out each read yields 0 and failed() turns true; callers
// check it before a value is used as a size or a count.
class RbspReader {
 public:
  RbspReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  // Reads `count` bits, 0 to 32.
  uint32_t ReadBits(int count);
  bool ReadFlag() { return ReadBits(1) != 0; }
  void SkipBits(int count);
  // Unsigned exp-Golomb code ue(v). Codes with more than 31 leading zeros
  // (values from 2^32 - 1) are not valid here and set failed().
  uint32_t ReadUe();

  bool failed() const { return failed_; }

 private:
  bool LoadByte();

  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  int zeros_ = 0;      // zero bytes seen just before pos_
  uint32_t byte_ = 0;  // byte being read
  int bits_left_ = 0;  // bits of byte_ not yet read
  bool failed_ = false;
};

}  // namespace vellum::tools

#endif  // VELLUM_TOOLS_PACK_RBSP_READER_H_
