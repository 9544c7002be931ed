// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// PNG reading with libpng's transforms to 8-bit RGBA. libpng reports errors by
// longjmp, so the functions that call it keep only plain locals.
#include "encode/png_input.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace vellum::tools {

namespace {

struct MemoryReader {
  const uint8_t* data;
  size_t size;
  size_t pos;
  char message[160];
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
  auto* r = static_cast<MemoryReader*>(png_get_io_ptr(png));
  if (length > r->size - r->pos) {
    png_error(png, "the file ends inside the picture data");
  }
  std::memcpy(out, r->data + r->pos, length);
  r->pos += length;
}

void OnError(png_structp png, png_const_charp message) {
  auto* r = static_cast<MemoryReader*>(png_get_error_ptr(png));
  std::snprintf(r->message, sizeof r->message, "%s", message);
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// Reads the header and sets up the transforms to 8-bit RGBA.
bool ReadHeader(png_structp png, png_infop info, uint32_t* width, uint32_t* height) {
  if (setjmp(png_jmpbuf(png))) {
    return false;
  }
  png_read_info(png, info);
  *width = png_get_image_width(png, info);
  *height = png_get_image_height(png, info);
  int colour = png_get_color_type(png, info);
  png_set_expand(png);  // palette to RGB, grey below 8 bits to 8, tRNS to alpha
  png_set_scale_16(png);
  if ((colour & PNG_COLOR_MASK_COLOR) == 0) {
    png_set_gray_to_rgb(png);
  }
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);  // no-op when alpha is present
  (void)png_set_interlace_handling(png);
  png_read_update_info(png, info);
  return png_get_rowbytes(png, info) == static_cast<size_t>(*width) * 4;
}

bool ReadRows(png_structp png, png_infop info, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) {
    return false;
  }
  png_read_image(png, rows);
  png_read_end(png, info);
  return true;
}

}  // namespace

bool LooksLikePng(std::span<const uint8_t> data) {
  return data.size() >= 8 && png_sig_cmp(data.data(), 0, 8) == 0;
}

bool ReadPngPicture(std::span<const uint8_t> data, uint32_t* width, uint32_t* height,
                    SourceFrame* frame, std::string* why) {
  MemoryReader reader{data.data(), data.size(), 0, "not a PNG file"};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, OnError, OnWarning);
  if (png == nullptr) {
    *why = "out of memory for the PNG reader";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    *why = "out of memory for the PNG reader";
    return false;
  }
  png_set_read_fn(png, &reader, ReadFromMemory);
  png_set_user_limits(png, kMaxSourceDimension, kMaxSourceDimension);
  bool ok = ReadHeader(png, info, width, height);
  if (ok && !CheckSourceSize(*width, *height, 1, why)) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  if (ok) {
    frame->rgba.assign(static_cast<size_t>(*width) * *height * 4, 0);
    std::vector<png_bytep> rows(*height);
    for (uint32_t r = 0; r < *height; ++r) {
      rows[r] = frame->rgba.data() + static_cast<size_t>(r) * *width * 4;
    }
    ok = ReadRows(png, info, rows.data());
  }
  png_destroy_read_struct(&png, &info, nullptr);
  if (!ok) {
    *why = std::string("not a readable PNG file: ") + reader.message;
    return false;
  }
  return true;
}

}  // namespace vellum::tools
