// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Size limits and alpha detection shared by the input readers.
#include "encode/source_image.h"

namespace vellum::tools {

// Stateless helpers for the readers: the size check builds the complete message for the user in
// *why when it refuses and leaves *why alone when it accepts.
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
  // Reached only by a value outside the enumerators.
  return "?";
}

bool CheckSourceSize(uint64_t width, uint64_t height, const ReadLimits& limits,
                     std::string* why) {
  std::string size = std::to_string(width) + "x" + std::to_string(height);
  if (width == 0 || height == 0) {
    *why = "the picture has no pixels (" + size + ")";
    return false;
  }
  if (width > kMaxSourceDimension || height > kMaxSourceDimension) {
    *why = "the picture is " + size + "; a VELLUM image is at most 65535 pixels in each direction";
    return false;
  }
  // The earlier bound on each side keeps this product at 65535 x 65535 or less, so it cannot
  // overflow 64 bits. A picture of exactly max_pixels is accepted.
  if (width * height > limits.max_pixels) {
    *why = "the picture is " + size + " (" + std::to_string(width * height) +
           " pixels), above the limit of " + std::to_string(limits.max_pixels) +
           " pixels; --max-pixels N raises it";
    return false;
  }
  return true;
}

bool HasAlpha(std::span<const uint8_t> rgba) {
  // Alpha is the fourth byte of each pixel. The scan stops at the first one below 255; an empty
  // span counts as opaque.
  for (size_t i = 3; i < rgba.size(); i += 4) {
    if (rgba[i] != 255) {
      return true;
    }
  }
  return false;
}

}  // namespace vellum::tools
