// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The inputs of `vellum encode`: one picture, animation or Y4M file, or
// several pictures of one size as the frames of an animation.
#ifndef VELLUM_TOOLS_ENCODE_SOURCE_READER_H_
#define VELLUM_TOOLS_ENCODE_SOURCE_READER_H_

#include "encode/source_image.h"

namespace vellum::tools {

// Reads `files` ("-" for standard input), telling the kind from the first
// bytes. On failure *failed names the file and *why says what is wrong and,
// where there is one, what would work.
[[nodiscard]] bool ReadSources(const std::vector<std::string>& files, SourceImage* image,
                               std::string* failed, std::string* why);

}  // namespace vellum::tools

#endif  // VELLUM_TOOLS_ENCODE_SOURCE_READER_H_
