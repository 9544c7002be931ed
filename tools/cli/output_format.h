// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The decoder's output formats as the tool names and sizes them.
#ifndef VELLUM_TOOLS_CLI_OUTPUT_FORMAT_H_
#define VELLUM_TOOLS_CLI_OUTPUT_FORMAT_H_

#include <cstdint>
#include <optional>
#include <string>

namespace vellum::tools {

// "yuv", "rgb24", "bgr24", "rgba", "bgra", "rgba-premultiplied" to their
// VELLUM_OUT_* values; nullopt for any other name.
[[nodiscard]] std::optional<int32_t> RawFormatByName(const std::string& name);
// The name RawFormatByName takes for `format`; "raw" for another value.
[[nodiscard]] std::string RawFormatName(int32_t format);

// Bytes the decoder writes for `format` at width x height: 3 or 4 per pixel
// for the packed formats; for VELLUM_OUT_YUV_PLANAR a Y plane and two chroma
// planes, of (W/2) x (H/2) with W and H rounded up to even for 4:2:0, or of
// W x H for 4:4:4. 0 for a format the decoder does not write.
[[nodiscard]] uint64_t OutputBytes(int32_t format, uint32_t width, uint32_t height, bool chroma444);

// The size of a width x height image scaled to fit inside box x box with its
// aspect ratio kept (the shorter side rounded, at least 1); an image that
// already fits keeps its size.
void FitInside(uint32_t box, uint32_t* width, uint32_t* height);

}  // namespace vellum::tools

#endif  // VELLUM_TOOLS_CLI_OUTPUT_FORMAT_H_
