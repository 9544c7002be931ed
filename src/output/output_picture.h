// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The output stage: scaling, planar copy or packed conversion of one decoded
// picture into the caller's buffer.
#ifndef VELLUM_OUTPUT_OUTPUT_PICTURE_H_
#define VELLUM_OUTPUT_OUTPUT_PICTURE_H_

#include <cstdint>

#include "base/plane_picture.h"
#include "base/result_code.h"
#include "output/convert_routines.h"

namespace vellum {

// OutputTarget: what the output stage writes a picture into and how. The
// caller's request of the current decode, the header facts that shape the
// picture, the conversion routines chosen at set-up and whether the picture
// at hand is the alpha-plane picture.
struct OutputTarget {
  // The request of the current decode.
  int32_t outWidth;
  int32_t outHeight;
  int32_t outFormat;   // OutputFormat; 1 at creation
  uint8_t* outPixels;  // caller's buffer during one decode call
  // Header facts.
  int32_t codedWidth;   // image width from the header
  int32_t codedHeight;  // image height from the header
  int32_t chroma444;    // header flag bit 7
  int32_t rgbPlanes;    // header flag bit 8
  int32_t fullRange;    // header flag bit 9
  ConvertTable convertTable;
  // 1 while the picture being written is an alpha-plane picture: it fills
  // the alpha bytes of the 4-byte formats and leaves other formats alone.
  int32_t alphaPicture;
};

// Writes the decoded picture `source` (4:2:0 with even sizes, or 4:4:4;
// source.is444 is target.chroma444, as AcceptPicture makes it; each
// plane read at its own stride, never copied first) to dest in target.outFormat at
// target.outWidth x target.outHeight, scaling the whole picture first when the
// request differs from the header's size. The alpha-plane picture of an
// image with alpha (target.alphaPicture set) fills byte 3 of
// the 4-byte formats (premultiplying each row for OUT_RGBA_PREMULTIPLIED) and
// leaves every other format's output alone. The picture is at least the
// header's size. Results:
//   OK           written, or nothing to write (format not an output format,
//                alpha-plane picture of a format without alpha);
//   ERR_INVALID  request size outside 1..65535, null dest, or a source the
//                scaler cannot take; nothing written;
//   ERR_CORRUPT  packed output of an image whose RGB planes come as 4:2:0;
//                nothing written;
//   ERR_DECODE   no memory for the scaled picture or the conversion; nothing
//                written.
[[nodiscard]] ResultCode OutputPicture(const OutputTarget& target, const PlanePicture& source,
                                       uint8_t* dest) noexcept;

// The packed formats (OUT_RGB24, OUT_BGR24, OUT_RGBA, OUT_BGRA,
// OUT_RGBA_PREMULTIPLIED) of target.outWidth x target.outHeight pixels from a
// working picture's planes, through target.convertTable's plane converters
// and alpha merge (or CopyRgbPlanesStrided for RGB planes). OK, or
// ERR_DECODE when a routine could not run (no memory for its 4:2:0
// preparation).
[[nodiscard]] ResultCode WritePackedPixels(const OutputTarget& target, const PicturePlanes& planes,
                                           uint8_t* dest) noexcept;

}  // namespace vellum

#endif  // VELLUM_OUTPUT_OUTPUT_PICTURE_H_
