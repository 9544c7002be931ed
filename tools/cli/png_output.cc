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
  char warning[200];  // the last warning: why a chunk was left out
};

void OnPngError(png_structp png, png_const_charp message) {
  auto* error = static_cast<PngError*>(png_get_error_ptr(png));
  std::snprintf(error->text, sizeof error->text, "libpng: %s", message);
  png_longjmp(png, 1);
}

void OnPngWarning(png_structp png, png_const_charp message) {
  auto* error = static_cast<PngError*>(png_get_error_ptr(png));
  std::snprintf(error->warning, sizeof error->warning, "%s", message);
}

bool IsTiffStructure(std::span<const uint8_t> exif) {
  static const uint8_t kLittle[4] = {'I', 'I', 42, 0};
  static const uint8_t kBig[4] = {'M', 'M', 0, 42};
  return exif.size() >= 8 && (std::memcmp(exif.data(), kLittle, 4) == 0 ||
                              std::memcmp(exif.data(), kBig, 4) == 0);
}

// The metadata chunks, before the image data. A profile libpng refuses (its
// checks are benign errors, warnings here) is dropped by libpng itself; that
// is noticed from the info struct and told through error->warning.
// `xmp` is the packet as a C string: libpng measures iTXt text by its NUL.
void SetMetadata(png_structp png, png_infop info, const PngMetadata& metadata, const char* xmp,
                 PngError* error, char* left_out, size_t left_out_size) {
  if (!metadata.icc.empty()) {
    error->warning[0] = '\0';
    png_set_iCCP(png, info, "ICC profile", PNG_COMPRESSION_TYPE_BASE, metadata.icc.data(),
                 static_cast<png_uint_32>(metadata.icc.size()));
    if (png_get_valid(png, info, PNG_INFO_iCCP) == 0) {
      std::snprintf(left_out, left_out_size, "the ICC profile (%s)",
                    error->warning[0] != '\0' ? error->warning : "refused by libpng");
    }
  }
  if (!metadata.exif.empty()) {
    if (IsTiffStructure(metadata.exif)) {
      png_set_eXIf_1(png, info, static_cast<png_uint_32>(metadata.exif.size()),
                     const_cast<png_bytep>(metadata.exif.data()));
    } else {
      size_t used = std::strlen(left_out);
      std::snprintf(left_out + used, left_out_size - used, "%sthe EXIF (not a TIFF structure)",
                    used != 0 ? " and " : "");
    }
  }
  if (*xmp != '\0') {
    png_text text{};
    text.compression = PNG_ITXT_COMPRESSION_NONE;
    text.key = const_cast<char*>("XML:com.adobe.xmp");
    text.text = const_cast<char*>(xmp);
    text.lang = const_cast<char*>("");
    text.lang_key = const_cast<char*>("");
    png_set_text(png, info, &text, 1);
  }
}

// Returns false with error->text set. Nothing with a destructor lives here.
bool WriteRows(std::FILE* file, const uint8_t* pixels, uint32_t width, uint32_t height,
               int channels, const PngMetadata& metadata, const char* xmp, PngError* error,
               char* left_out, size_t left_out_size) {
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
  png_set_benign_errors(png, 1);
  png_set_IHDR(png, info, width, height, 8,
               channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  SetMetadata(png, info, metadata, xmp, error, left_out, left_out_size);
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
              uint32_t height, int channels, const PngMetadata& metadata, std::string* left_out,
              std::string* why) {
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
  char dropped[512] = "";
  // Up to its first NUL, if it holds one: UTF-8 text has none.
  std::string xmp(metadata.xmp.begin(), metadata.xmp.end());
  if (!WriteRows(file.stream(), pixels.data(), width, height, channels, metadata, xmp.c_str(),
                 &error, dropped, sizeof dropped)) {
    *why = error.text;
    return false;  // the unfinished file is removed
  }
  *left_out = dropped;
  return file.Commit(why);
}

}  // namespace vellum::tools
