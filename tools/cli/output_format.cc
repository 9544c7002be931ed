// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Output format names and buffer sizes.
#include "cli/output_format.h"

#include <algorithm>

#include <vellum/vellumDecoder.h>

namespace vellum::tools {

namespace {

// Both lookups scan this one table, so a name and its format value convert back and forth without
// loss.
constexpr struct {
  const char* name;
  int32_t format;
} kRawFormats[] = {
    {"yuv", VELLUM_OUT_YUV_PLANAR}, {"rgb24", VELLUM_OUT_RGB24},
    {"bgr24", VELLUM_OUT_BGR24},    {"rgba", VELLUM_OUT_RGBA},
    {"bgra", VELLUM_OUT_BGRA},      {"rgba-premultiplied", VELLUM_OUT_RGBA_PREMULTIPLIED},
};

}  // namespace

std::optional<int32_t> RawFormatByName(const std::string& name) {
  for (const auto& f : kRawFormats) {
    if (name == f.name) {
      return f.format;
    }
  }
  return std::nullopt;
}

std::string RawFormatName(int32_t format) {
  for (const auto& f : kRawFormats) {
    if (format == f.format) {
      return f.name;
    }
  }
  return "raw";
}

uint64_t OutputBytes(int32_t format, uint32_t width, uint32_t height, bool chroma444) {
  // Widened first so that the products below are computed in 64 bits.
  uint64_t w = width;
  uint64_t h = height;
  switch (format) {
    case VELLUM_OUT_YUV_PLANAR:
      if (chroma444) {
        return 3 * w * h;
      }
      // Odd sides grow by one so the chroma planes cover the last column and row: 5x3 counts as
      // 6x4, giving 24 + 2 * 3 * 2 = 36 bytes.
      w += w & 1;
      h += h & 1;
      return w * h + 2 * (w / 2) * (h / 2);
    case VELLUM_OUT_RGB24:
    case VELLUM_OUT_BGR24:
      return 3 * w * h;
    case VELLUM_OUT_RGBA:
    case VELLUM_OUT_BGRA:
    case VELLUM_OUT_RGBA_PREMULTIPLIED:
      return 4 * w * h;
    default:
      return 0;
  }
}

void FitInside(uint32_t box, uint32_t* width, uint32_t* height) {
  const uint64_t w = *width;
  const uint64_t h = *height;
  if (w <= box && h <= box) {
    return;
  }
  const uint64_t longer = w > h ? w : h;
  // Adding half the divisor rounds to nearest: 300x200 in a box of 100 gives (20000 + 150) / 300 =
  // 67. The divisor is above zero, because an image with no side over the box has already
  // returned.
  const uint64_t shorter = (std::min(w, h) * box + longer / 2) / longer;
  // A very thin image would round to nothing: 1000x1 in a box of 100 gives 0, which is raised to
  // 1.
  const auto fitted = static_cast<uint32_t>(shorter > 0 ? shorter : 1);
  *width = w >= h ? box : fitted;
  *height = w >= h ? fitted : box;
}

}  // namespace vellum::tools
