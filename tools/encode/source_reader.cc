// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Dispatch of the input files to their readers.
#include "encode/source_reader.h"

#include "cli/file_io.h"
#include "encode/gif_input.h"
#include "encode/jpeg_input.h"
#include "encode/png_input.h"
#include "encode/y4m_input.h"

namespace vellum::tools {

namespace {

// One PNG or JPEG picture.
bool ReadPicture(std::span<const uint8_t> data, SourceKind* kind, uint32_t* width, uint32_t* height,
                 SourceFrame* frame, std::string* why) {
  if (LooksLikePng(data)) {
    *kind = SourceKind::kPng;
    return ReadPngPicture(data, width, height, frame, why);
  }
  *kind = SourceKind::kJpeg;
  return ReadJpegPicture(data, width, height, frame, why);
}

}  // namespace

bool ReadSources(const std::vector<std::string>& files, SourceImage* image, std::string* failed,
                 std::string* why) {
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string& file = files[i];
    *failed = file;
    std::vector<uint8_t> data;
    if (!ReadWholeFile(file, kMaxInputBytes, &data, why)) {
      return false;
    }
    bool picture = LooksLikePng(data) || LooksLikeJpeg(data);
    bool sequence = LooksLikeGif(data) || LooksLikeY4m(data);
    if (!picture && !sequence) {
      *why = "not a PNG, JPEG, GIF or Y4M file (its first bytes say none of these)";
      return false;
    }
    if (sequence && files.size() > 1) {
      *why =
          "a GIF or Y4M input holds its own frames; give it alone, or give PNG or JPEG "
          "pictures as the frames of an animation";
      return false;
    }
    if (LooksLikeGif(data)) {
      return ReadGif(data, image, why);
    }
    if (LooksLikeY4m(data)) {
      return ReadY4m(data, image, why);
    }
    SourceFrame frame;
    SourceKind kind = SourceKind::kPng;
    uint32_t width = 0;
    uint32_t height = 0;
    if (!ReadPicture(data, &kind, &width, &height, &frame, why)) {
      return false;
    }
    if (i == 0) {
      image->kind = kind;
      image->width = width;
      image->height = height;
    } else if (width != image->width || height != image->height) {
      *why = "the picture is " + std::to_string(width) + "x" + std::to_string(height) +
             ", the first is " + std::to_string(image->width) + "x" +
             std::to_string(image->height) + "; the frames of an animation need one size";
      return false;
    } else if (!CheckSourceSize(width, height, i + 1, why)) {
      return false;
    }
    image->frames.push_back(std::move(frame));
  }
  NoteAlpha(image);
  return true;
}

}  // namespace vellum::tools
