// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// YUV4MPEG2 (Y4M) input of `vellum encode`: 8-bit 4:2:0 and 4:4:4 planes.
#ifndef VELLUM_TOOLS_ENCODE_Y4M_INPUT_H_
#define VELLUM_TOOLS_ENCODE_Y4M_INPUT_H_

#include <cstdio>
#include <memory>

#include "encode/source_image.h"

namespace vellum::tools {

[[nodiscard]] bool LooksLikeY4m(std::span<const uint8_t> data);

// Opens the Y4M stream `file` (which the source closes; it must be
// seekable) and reads its frames one at a time, each frame's planes as they
// are. A 4:2:0 picture of odd width or height gets its luma padded to even
// by repeating the last column and row (its chroma planes already cover the
// padded size). The frame rate gives each frame's delay in 1/100 s;
// "XCOLORRANGE=FULL" sets yuv_full_range. The frames are counted from the
// file's size; a file whose last frame is cut is refused.
[[nodiscard]] std::unique_ptr<FrameSource> OpenY4m(std::FILE* file, const ReadLimits& limits,
                                                   std::string* why);

// The same over bytes in memory, which the source keeps.
[[nodiscard]] std::unique_ptr<FrameSource> OpenY4mBytes(std::vector<uint8_t> data,
                                                        const ReadLimits& limits,
                                                        std::string* why);

}  // namespace vellum::tools

#endif  // VELLUM_TOOLS_ENCODE_Y4M_INPUT_H_
