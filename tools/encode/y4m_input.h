// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// YUV4MPEG2 (Y4M) input of `vellum encode`: 8-bit 4:2:0 and 4:4:4 planes.
#ifndef VELLUM_TOOLS_ENCODE_Y4M_INPUT_H_
#define VELLUM_TOOLS_ENCODE_Y4M_INPUT_H_

#include "encode/source_image.h"

namespace vellum::tools {

[[nodiscard]] bool LooksLikeY4m(std::span<const uint8_t> data);

// Reads every frame's planes as they are. A 4:2:0 picture of odd width or
// height gets its luma padded to even by repeating the last column and row
// (its chroma planes already cover the padded size). The frame rate gives
// each frame's delay in 1/100 s; "XCOLORRANGE=FULL" sets yuv_full_range.
[[nodiscard]] bool ReadY4m(std::span<const uint8_t> data, SourceImage* image, std::string* why);

}  // namespace vellum::tools

#endif  // VELLUM_TOOLS_ENCODE_Y4M_INPUT_H_
