// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// GIF input of `vellum encode`, read with giflib.
#ifndef VELLUM_TOOLS_ENCODE_GIF_INPUT_H_
#define VELLUM_TOOLS_ENCODE_GIF_INPUT_H_

#include "encode/source_image.h"

namespace vellum::tools {

[[nodiscard]] bool LooksLikeGif(std::span<const uint8_t> data);

// Reads every frame of a GIF as the whole canvas after that frame was drawn:
// each frame's pixels (its own or the global colour table, its transparent
// index left out) composed over what the previous frame's disposal left, on
// a canvas that starts fully transparent. Delays come from the frames'
// graphic control blocks in 1/100 s; the global colour table becomes
// `palette`. Fills *image (kind, size, frames, palette, has_alpha).
[[nodiscard]] bool ReadGif(std::span<const uint8_t> data, SourceImage* image, std::string* why);

}  // namespace vellum::tools

#endif  // VELLUM_TOOLS_ENCODE_GIF_INPUT_H_
