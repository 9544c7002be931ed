// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// PNG output of decoded pixels through libpng.
#ifndef VELLUM_TOOLS_CLI_PNG_OUTPUT_H_
#define VELLUM_TOOLS_CLI_PNG_OUTPUT_H_

#include <cstdint>
#include <span>
#include <string>

namespace vellum::tools {

// Metadata to carry into a PNG; an empty span writes no chunk.
struct PngMetadata {
  std::span<const uint8_t> icc;   // ICC profile, as an iCCP chunk
  std::span<const uint8_t> exif;  // EXIF TIFF structure, as an eXIf chunk
  std::span<const uint8_t> xmp;   // XMP packet, as iTXt "XML:com.adobe.xmp"
};

// Writes an 8-bit PNG of width x height pixels, 3 channels (RGB) or 4
// (RGBA), rows top to bottom without gaps. `pixels` must hold
// width * height * channels bytes. Metadata that PNG cannot hold as it is
// (an ICC profile libpng finds unfit for the picture, EXIF that is not a
// TIFF structure) is left out and named in *left_out ("" when all went in).
[[nodiscard]] bool WritePng(const std::string& path, std::span<const uint8_t> pixels,
                            uint32_t width, uint32_t height, int channels,
                            const PngMetadata& metadata, std::string* left_out, std::string* why);

}  // namespace vellum::tools

#endif  // VELLUM_TOOLS_CLI_PNG_OUTPUT_H_
