// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// GIF input of `vellum encode`, read with giflib.
#ifndef VELLUM_TOOLS_ENCODE_GIF_INPUT_H_
#define VELLUM_TOOLS_ENCODE_GIF_INPUT_H_

#include <cstdio>
#include <memory>

#include "encode/source_image.h"

namespace vellum::tools {

[[nodiscard]] bool LooksLikeGif(std::span<const uint8_t> data);

// Opens a GIF whose frames are each the whole canvas after that frame was
// drawn: its pixels (its own or the global colour table, its transparent
// index left out) composed over what the previous frame's disposal left, on
// a canvas that starts fully transparent. Delays come from the frames'
// graphic control blocks in 1/100 s; the global colour table becomes the
// palette; an XMP application extension becomes the XMP packet.
//
// Opening walks the file once without decoding to count and place the
// frames, and once more composing them to learn whether any pixel is
// transparent; only the canvas is held, one frame at a time. The canvas is
// the logical screen cut to the part the frames reach (a screen size no
// frame fills is only a claim); the cut is noted. The file is read as it is
// needed, never held; the source closes it.
[[nodiscard]] std::unique_ptr<FrameSource> OpenGif(std::FILE* file, const ReadLimits& limits,
                                                   std::string* why);

// The same over bytes in memory, which the source keeps.
[[nodiscard]] std::unique_ptr<FrameSource> OpenGifBytes(std::vector<uint8_t> data,
                                                        const ReadLimits& limits,
                                                        std::string* why);

}  // namespace vellum::tools

#endif  // VELLUM_TOOLS_ENCODE_GIF_INPUT_H_
