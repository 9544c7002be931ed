// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// JPEG reading to RGB rows. libjpeg reports errors through error_exit, which
// must not return; it longjmps back into the function that called setjmp,
// which keeps only plain locals.
#include "encode/jpeg_input.h"

// jpeglib.h needs size_t and FILE declared first.
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#include <csetjmp>

namespace vellum::tools {

namespace {

struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void OnError(j_common_ptr info) {
  auto* e = reinterpret_cast<ErrorManager*>(info->err);
  (*info->err->format_message)(info, e->message);
  std::longjmp(e->jump, 1);
}

void OnMessage(j_common_ptr, int) {}

// Decodes into `rgba` (allocated by the caller once the header is known,
// through `allocate`). Returns 0 on success, 1 for a libjpeg error, 2 for a
// picture the caller refuses.
using Allocate = uint8_t* (*)(void* context, uint32_t width, uint32_t height);

int Decode(const uint8_t* data, size_t size, ErrorManager* errors, Allocate allocate,
           void* context) {
  jpeg_decompress_struct info;
  info.err = jpeg_std_error(&errors->base);
  errors->base.error_exit = OnError;
  errors->base.emit_message = OnMessage;
  if (setjmp(errors->jump)) {
    jpeg_destroy_decompress(&info);
    return 1;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  (void)jpeg_read_header(&info, TRUE);
  if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
    jpeg_destroy_decompress(&info);
    return 2;
  }
  info.out_color_space = JCS_EXT_RGBA;
  (void)jpeg_start_decompress(&info);
  uint8_t* out = allocate(context, info.output_width, info.output_height);
  if (out == nullptr || info.output_components != 4) {
    jpeg_destroy_decompress(&info);
    return 3;
  }
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = out + static_cast<size_t>(info.output_scanline) * info.output_width * 4;
    (void)jpeg_read_scanlines(&info, &row, 1);
  }
  (void)jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return 0;
}

struct Target {
  SourceFrame* frame;
  uint32_t* width;
  uint32_t* height;
  std::string* why;
};

uint8_t* AllocateFrame(void* context, uint32_t width, uint32_t height) {
  auto* t = static_cast<Target*>(context);
  if (!CheckSourceSize(width, height, 1, t->why)) {
    return nullptr;
  }
  *t->width = width;
  *t->height = height;
  t->frame->rgba.assign(static_cast<size_t>(width) * height * 4, 0);
  return t->frame->rgba.data();
}

}  // namespace

bool LooksLikeJpeg(std::span<const uint8_t> data) {
  return data.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

bool ReadJpegPicture(std::span<const uint8_t> data, uint32_t* width, uint32_t* height,
                     SourceFrame* frame, std::string* why) {
  ErrorManager errors{};
  Target target{frame, width, height, why};
  switch (Decode(data.data(), data.size(), &errors, AllocateFrame, &target)) {
    case 0:
      return true;
    case 1:
      *why = std::string("not a readable JPEG file: ") + errors.message;
      return false;
    case 2:
      *why = "a CMYK JPEG picture; convert it to RGB first";
      return false;
    default:
      return false;  // *why set by AllocateFrame
  }
}

}  // namespace vellum::tools
