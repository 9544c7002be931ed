// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// PNG output of decoded pixels through libpng.
#ifndef VELLUM_TOOLS_CLI_PNG_OUTPUT_H_
#define VELLUM_TOOLS_CLI_PNG_OUTPUT_H_

#include <cstdint>
#include <span>
#include <string>

namespace vellum::tools {

// Writes an 8-bit PNG of width x height pixels, 3 channels (RGB) or 4
// (RGBA), rows top to bottom without gaps. `pixels` must hold
// width * height * channels bytes.
[[nodiscard]] bool WritePng(const std::string& path, std::span<const uint8_t> pixels,
                            uint32_t width, uint32_t height, int channels, std::string* why);

}  // namespace vellum::tools

#endif  // VELLUM_TOOLS_CLI_PNG_OUTPUT_H_
