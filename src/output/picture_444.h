// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Picture444: a YUV picture handed out as 4:4:4 rows one at a time, the form
// every converter works on, with the chroma row buffers that a 4:2:0 source
// needs.
#ifndef VELLUM_OUTPUT_PICTURE_444_H_
#define VELLUM_OUTPUT_PICTURE_444_H_

#include <cstddef>
#include <cstdint>

#include "base/plane_picture.h"
#include "output/convert_routines.h"
#include "output/upsample_chroma.h"

namespace vellum {

// The members are defined out of line on purpose: the SSE2 converters use
// this class, and an inline copy compiled with SSE2 code generation must not
// be the one the portable converters end up with.
class Picture444 {
 public:
  // One row of the picture: width samples each of Y, U and V.
  struct Row {
    const uint8_t* y;
    const uint8_t* u;
    const uint8_t* v;
  };

  Picture444() noexcept;
  ~Picture444();
  Picture444(const Picture444&) = delete;
  Picture444& operator=(const Picture444&) = delete;

  // Each plane is read at its own stride. CHROMA_444: rows come straight
  // from the planes, every stride at least width. CHROMA_420: luma rows are
  // read in place (stride at least width), and the chroma of each pair of
  // output rows (strides at least (width + 1) / 2) is upsampled by
  // `upsample` (UpsampleRowPair or a vector version of it) into two rows of
  // U and V, one allocation of 4 x width bytes. A fault for an unknown
  // chromaIdc (or no upsampler), a too small stride or no memory; nothing is
  // written then. Sizes are non-zero and the pointers non-null.
  [[nodiscard]] ConvertFault Prepare(int32_t chromaIdc, const PicturePlanes& planes,
                                     uint16_t width, uint16_t height,
                                     RowPairUpsampler* upsample) noexcept;

  // The next row, from row 0 to row height - 1; call it height times after
  // a successful Prepare. A 4:2:0 picture upsamples the chroma of rows
  // 2k - 1 and 2k together when row 2k - 1 is asked for. The pointers stay
  // valid until the next call.
  Row Next() noexcept;

 private:
  const uint8_t* y_;
  const uint8_t* u_;
  const uint8_t* v_;
  size_t strideY_;
  size_t strideU_;
  size_t strideV_;
  size_t height_;
  size_t next_;  // index of the row Next returns
  uint16_t width_;
  bool chroma420_;
  RowPairUpsampler* upsample_;
  uint8_t* rows_;  // 4:2:0: U and V of rows 2k - 1 (A) and 2k (B), width bytes each
};

}  // namespace vellum

#endif  // VELLUM_OUTPUT_PICTURE_444_H_
