// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The start-code scan over an Annex-B buffer.
#include "codec/start_code_split.h"

namespace vellum {

namespace {

constexpr size_t kTail = 4;  // start codes beginning in the last 4 bytes are not recognised
constexpr size_t kFirstScan = 4;

// Length of the start code at data[pos..], 0 when there is none. Needs 3 or 4 bytes in range.
size_t StartCodeAt(const uint8_t* data, size_t size, size_t pos) noexcept {
  if (pos > size || size - pos < 3 || data[pos] != 0 || data[pos + 1] != 0) return 0;
  if (data[pos + 2] == 1) return 3;
  if (size - pos >= 4 && data[pos + 2] == 0 && data[pos + 3] == 1) return 4;
  return 0;
}

}  // namespace

StartCodeSplitter::StartCodeSplitter(const uint8_t* data, size_t size) noexcept
    : data_(data), size_(size), start_(0), scan_(kFirstScan), done_(data == nullptr || size == 0) {}

bool StartCodeSplitter::Next(UnitSpan* unit) noexcept {
  if (done_) return false;
  size_t end = size_;
  bool more = false;
  if (size_ > kTail) {
    for (size_t p = scan_; p < size_ - kTail; ++p) {
      if (StartCodeAt(data_, size_, p) != 0) {
        end = p;
        more = true;
        break;
      }
    }
  }
  const size_t payload = start_ + StartCodeAt(data_, size_, start_);
  // The scan starts at least 3 bytes past a start code and a 4-byte code's last byte is 01,
  // so the next start code never lies inside the current one; payload <= end holds.
  unit->offset = payload;
  unit->size = end > payload ? end - payload : 0;
  start_ = end;
  scan_ = end + 3;
  done_ = !more || scan_ >= size_;
  return true;
}

}  // namespace vellum
