// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// PNG input of `vellum encode`, read with libpng.
#ifndef VELLUM_TOOLS_ENCODE_PNG_INPUT_H_
#define VELLUM_TOOLS_ENCODE_PNG_INPUT_H_

#include "encode/source_image.h"

namespace vellum::tools {

// True when `data` starts with the PNG signature.
[[nodiscard]] bool LooksLikePng(std::span<const uint8_t> data);

// Reads one PNG picture as RGBA: grey, grey + alpha, RGB, RGBA and palette
// pictures of any bit depth; 16-bit samples are scaled to 8 bits with
// rounding, a tRNS chunk becomes alpha, no gamma is applied. Also reads the
// eXIf chunk, the XMP packet (iTXt "XML:com.adobe.xmp") and the iCCP
// profile. Rows of a non-interlaced picture are kept as they are decoded;
// an interlaced picture, which needs all its rows at once, is refused when
// its compressed data is too short for its claimed size.
[[nodiscard]] bool ReadPngPicture(std::span<const uint8_t> data, const ReadLimits& limits,
                                  uint32_t* width, uint32_t* height, SourceFrame* frame,
                                  SourceMetadata* metadata, std::string* why);

}  // namespace vellum::tools

#endif  // VELLUM_TOOLS_ENCODE_PNG_INPUT_H_
