// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The planar YUV output: the top-left part of a picture's planes, packed.
#ifndef VELLUM_OUTPUT_PLANAR_COPY_H_
#define VELLUM_OUTPUT_PLANAR_COPY_H_

#include <cstdint>

#include "base/plane_picture.h"

namespace vellum {

// Copies the top-left EW x EH luma samples and the matching chroma samples
// of `planes`, each read at its own stride, to dest, tightly packed: Y
// (EW x EH), then U and V ((EW / 2) x (EH / 2) each for 4:2:0, EW x EH for
// 4:4:4). EW and EH are width and height, rounded up to even for 4:2:0; the
// picture holds at least that much. Planes whose rows are contiguous on both
// sides move as one block.
void CopyPlanarPicture(const PicturePlanes& planes, int32_t width, int32_t height, bool chroma444,
                       uint8_t* dest) noexcept;

}  // namespace vellum

#endif  // VELLUM_OUTPUT_PLANAR_COPY_H_
