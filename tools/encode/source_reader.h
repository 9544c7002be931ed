// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The inputs of `vellum encode`: one picture, animation or Y4M file, or
// several pictures of one size as the frames of an animation.
#ifndef VELLUM_TOOLS_ENCODE_SOURCE_READER_H_
#define VELLUM_TOOLS_ENCODE_SOURCE_READER_H_

#include <memory>

#include "encode/source_image.h"

namespace vellum::tools {

// Opens `files` ("-" for standard input), telling the kind from the first
// bytes. PNG and JPEG pictures are turned upright by their EXIF orientation;
// the first picture's EXIF, XMP and ICC profile become the source's, with
// their orientation set to 1. On failure *failed names the file and *why
// says what is wrong and, where there is one, what would work.
[[nodiscard]] std::unique_ptr<FrameSource> OpenSources(const std::vector<std::string>& files,
                                                       const ReadLimits& limits,
                                                       std::string* failed, std::string* why);

// One PNG or JPEG picture from memory, upright, with its metadata (the
// fuzz harness's and the list reader's way in).
[[nodiscard]] bool ReadPicture(std::span<const uint8_t> data, const ReadLimits& limits,
                               SourceKind* kind, uint32_t* width, uint32_t* height,
                               SourceFrame* frame, SourceMetadata* metadata, int* orientation,
                               std::string* why);

}  // namespace vellum::tools

#endif  // VELLUM_TOOLS_ENCODE_SOURCE_READER_H_
