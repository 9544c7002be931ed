// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The start-code scan that cuts an Annex-B buffer into NAL units.
#ifndef VELLUM_CODEC_START_CODE_SPLIT_H_
#define VELLUM_CODEC_START_CODE_SPLIT_H_

#include <cstddef>
#include <cstdint>

namespace vellum {

// A unit as offsets into the scanned buffer: its bytes after the start code.
struct UnitSpan {
  size_t offset;
  size_t size;
};

// Cuts data[0..size) into units. The first unit begins at byte 0. A start code is 00 00 00 01
// or 00 00 01 beginning at a position p with scan <= p < size - 4, where scan is 4 for the
// first search and the previous start code's position + 3 after it; so a start code that
// begins in the last 4 bytes is not recognised and stays part of the unit before it. Each
// unit runs to the next start code (or the buffer's end) and loses its own leading start code:
// 4 bytes for 00 00 00 01, 3 for 00 00 01; a buffer that does not begin with a start code
// hands its first bytes over unchanged. Units may be empty (two adjacent start codes).
//
//   StartCodeSplitter split(data, size);
//   for (UnitSpan unit; split.Next(&unit);) Use(data + unit.offset, unit.size);
class StartCodeSplitter {
 public:
  StartCodeSplitter(const uint8_t* data, size_t size) noexcept;

  // Stores the next unit and returns true; false once the buffer is used up.
  [[nodiscard]] bool Next(UnitSpan* unit) noexcept;

 private:
  const uint8_t* data_;
  size_t size_;
  size_t start_;
  size_t scan_;
  bool done_;
};

}  // namespace vellum

#endif  // VELLUM_CODEC_START_CODE_SPLIT_H_
