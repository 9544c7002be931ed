// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// JPEG input of `vellum encode`, read with libjpeg-turbo.
#ifndef VELLUM_TOOLS_ENCODE_JPEG_INPUT_H_
#define VELLUM_TOOLS_ENCODE_JPEG_INPUT_H_

#include "encode/source_image.h"

namespace vellum::tools {

[[nodiscard]] bool LooksLikeJpeg(std::span<const uint8_t> data);

// Reads a grey or colour JPEG picture as RGBA (alpha 255). CMYK pictures are
// refused.
[[nodiscard]] bool ReadJpegPicture(std::span<const uint8_t> data, uint32_t* width, uint32_t* height,
                                   SourceFrame* frame, std::string* why);

}  // namespace vellum::tools

#endif  // VELLUM_TOOLS_ENCODE_JPEG_INPUT_H_
