// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// JPEG input of `vellum encode`, read with libjpeg-turbo.
#ifndef VELLUM_TOOLS_ENCODE_JPEG_INPUT_H_
#define VELLUM_TOOLS_ENCODE_JPEG_INPUT_H_

#include "encode/source_image.h"

namespace vellum::tools {

[[nodiscard]] bool LooksLikeJpeg(std::span<const uint8_t> data);

// Reads a grey or colour JPEG picture as RGBA (alpha 255), as stored (not
// turned by its orientation), with its EXIF (APP1 "Exif"), XMP (APP1) and
// ICC profile (APP2 chunks, reassembled). CMYK pictures are refused, and so
// is a file that ends before the picture does. Rows are kept as they are
// decoded, so a size the header only claims costs no memory.
[[nodiscard]] bool ReadJpegPicture(std::span<const uint8_t> data, const ReadLimits& limits,
                                   uint32_t* width, uint32_t* height, SourceFrame* frame,
                                   SourceMetadata* metadata, std::string* why);

}  // namespace vellum::tools

#endif  // VELLUM_TOOLS_ENCODE_JPEG_INPUT_H_
