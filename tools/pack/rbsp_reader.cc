// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Bit reading with emulation-prevention removal and exp-Golomb codes.
#include "pack/rbsp_reader.h"

namespace vellum::tools {

bool RbspReader::LoadByte() {
  if (pos_ < size_ && zeros_ >= 2 && data_[pos_] == 0x03) {
    ++pos_;
    zeros_ = 0;
  }
  if (pos_ >= size_) {
    failed_ = true;
    return false;
  }
  byte_ = data_[pos_++];
  zeros_ = byte_ == 0 ? zeros_ + 1 : 0;
  bits_left_ = 8;
  return true;
}

uint32_t RbspReader::ReadBits(int count) {
  uint32_t value = 0;
  for (int i = 0; i < count; ++i) {
    if (failed_ || (bits_left_ == 0 && !LoadByte())) {
      return 0;
    }
    --bits_left_;
    value = (value << 1) | ((byte_ >> bits_left_) & 1u);
  }
  return value;
}

void RbspReader::SkipBits(int count) {
  while (count > 0) {
    int step = count > 32 ? 32 : count;
    (void)ReadBits(step);  // skipped bits carry nothing the caller needs
    count -= step;
  }
}

uint32_t RbspReader::ReadUe() {
  int leading_zeros = 0;
  while (!failed_ && ReadBits(1) == 0) {
    if (++leading_zeros > 31) {
      failed_ = true;
    }
  }
  if (failed_) {
    return 0;
  }
  // ue(v) = 2^n - 1 + the n bits after the first one; n <= 31 keeps it in 32 bits.
  uint32_t prefix = (uint32_t{1} << leading_zeros) - 1u;
  return prefix + ReadBits(leading_zeros);
}

}  // namespace vellum::tools
