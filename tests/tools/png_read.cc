// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// PNG reading for tests with png_image, independent of the tool's writer.
#include "png_read.h"

#include <png.h>

namespace vellum::tools::testing {

bool ReadPng(const std::string& path, PngPixels* png, std::string* why) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    *why = image.message;
    return false;
  }
  bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  png->eight_bit =
      (image.format & PNG_FORMAT_FLAG_LINEAR) == 0 && (image.format & PNG_FORMAT_FLAG_COLOR) != 0;
  image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  png->width = image.width;
  png->height = image.height;
  png->channels = alpha ? 4 : 3;
  png->pixels.assign(PNG_IMAGE_SIZE(image), 0);
  if (!png_image_finish_read(&image, nullptr, png->pixels.data(), 0, nullptr)) {
    *why = image.message;
    png_image_free(&image);
    return false;
  }
  return true;
}

}  // namespace vellum::tools::testing
