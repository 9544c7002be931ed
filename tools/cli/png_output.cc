// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// libpng writer; libpng reports errors by longjmp, so the write runs in a
// function whose locals are all plain values.
#include "cli/png_output.h"

#include "cli/file_io.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace vellum::tools {

namespace {

struct PngError {
  char text[200];
};

void OnPngError(png_structp png, png_const_charp message) {
  auto* error = static_cast<PngError*>(png_get_error_ptr(png));
  std::snprintf(error->text, sizeof error->text, "libpng: %s", message);
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// Returns false with error->text set. Nothing with a destructor lives here.
bool WriteRows(std::FILE* file, const uint8_t* pixels, uint32_t width, uint32_t height,
               int channels, PngError* error) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, error, OnPngError, OnPngWarning);
  if (png == nullptr) {
    std::snprintf(error->text, sizeof error->text, "libpng: out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    std::snprintf(error->text, sizeof error->text, "libpng: out of memory");
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, 8,
               channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  size_t stride = static_cast<size_t>(width) * static_cast<size_t>(channels);
  for (uint32_t y = 0; y < height; ++y) {
    png_write_row(png, pixels + stride * y);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WritePng(const std::string& path, std::span<const uint8_t> pixels, uint32_t width,
              uint32_t height, int channels, std::string* why) {
  if ((channels != 3 && channels != 4) || width == 0 || height == 0 ||
      pixels.size() / static_cast<size_t>(channels) / width < height) {
    *why = "internal error: pixel buffer does not match the PNG size";
    return false;
  }
  OutputFile file;
  if (!file.Open(path, why)) {
    return false;
  }
  PngError error{};
  if (!WriteRows(file.stream(), pixels.data(), width, height, channels, &error)) {
    *why = error.text;
    return false;  // the unfinished file is removed
  }
  return file.Commit(why);
}

}  // namespace vellum::tools
