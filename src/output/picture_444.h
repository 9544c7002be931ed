// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Picture444: a YUV picture brought to three full-size planes of one stride,
// the form every converter works on, with the scratch block that a 4:2:0
// source needs.
#ifndef VELLUM_OUTPUT_PICTURE_444_H_
#define VELLUM_OUTPUT_PICTURE_444_H_

#include <cstddef>
#include <cstdint>

namespace vellum {

// The constructor, destructor and Prepare are defined out of line on purpose:
// the SSE2 converters use this class, and an inline copy compiled with SSE2
// code generation must not be the one the portable converters end up with.
class Picture444 {
 public:
  Picture444() noexcept;
  ~Picture444();
  Picture444(const Picture444&) = delete;
  Picture444& operator=(const Picture444&) = delete;

  // CHROMA_444: uses the planes as they are, all three with row stride
  // `stride` (at least width). CHROMA_420: `stride` is the luma row stride
  // (at least width rounded up to even) and stride / 2 the chroma one; the
  // chroma is upsampled (UpsampleChroma420) and the luma compacted into one
  // scratch block of 3 x width x height bytes, stride width. False for an
  // unknown chromaIdc, a too small stride or no memory; nothing is written
  // then. Sizes are non-zero and the pointers non-null.
  [[nodiscard]] bool Prepare(int32_t chromaIdc, const uint8_t* y, const uint8_t* u,
                             const uint8_t* v, uint16_t width, uint16_t height,
                             int32_t stride) noexcept;

  const uint8_t* y;
  const uint8_t* u;
  const uint8_t* v;
  size_t stride;  // row stride of all three planes

 private:
  uint8_t* scratch_;
};

}  // namespace vellum

#endif  // VELLUM_OUTPUT_PICTURE_444_H_
