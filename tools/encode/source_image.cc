// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Size limits and alpha detection shared by the input readers.
#include "encode/source_image.h"

namespace vellum::tools {

const char* SourceKindName(SourceKind kind) {
  switch (kind) {
    case SourceKind::kPng:
      return "PNG";
    case SourceKind::kJpeg:
      return "JPEG";
    case SourceKind::kGif:
      return "GIF";
    case SourceKind::kY4m:
      return "Y4M";
  }
  return "?";
}

bool CheckSourceSize(uint64_t width, uint64_t height, uint64_t frames, std::string* why) {
  if (width == 0 || height == 0) {
    *why =
        "the picture has no pixels (" + std::to_string(width) + "x" + std::to_string(height) + ")";
    return false;
  }
  if (width > kMaxSourceDimension || height > kMaxSourceDimension) {
    *why = "the picture is " + std::to_string(width) + "x" + std::to_string(height) +
           "; a VELLUM image is at most 65535 pixels in each direction";
    return false;
  }
  if (width * height * 4 * frames >= kMaxSourceBytes) {
    *why = std::to_string(frames) + " frame(s) of " + std::to_string(width) + "x" +
           std::to_string(height) + " need more than 2 GiB as RGBA, above this tool's limit";
    return false;
  }
  return true;
}

void NoteAlpha(SourceImage* image) {
  image->has_alpha = false;
  for (const SourceFrame& f : image->frames) {
    for (size_t i = 3; i < f.rgba.size(); i += 4) {
      if (f.rgba[i] != 255) {
        image->has_alpha = true;
        return;
      }
    }
  }
}

}  // namespace vellum::tools
