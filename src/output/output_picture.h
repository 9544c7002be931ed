// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The output stage: scaling, planar copy or packed conversion of one decoded
// picture into the caller's buffer.
#ifndef VELLUM_OUTPUT_OUTPUT_PICTURE_H_
#define VELLUM_OUTPUT_OUTPUT_PICTURE_H_

#include <cstdint>

#include "base/plane_picture.h"
#include "base/result_code.h"
#include "output/output_target.h"

namespace vellum {

// Writes the decoded picture `source` (4:2:0 with even sizes, or 4:4:4;
// source.is444 is target.chroma444, as the delivery checks make it; each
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
