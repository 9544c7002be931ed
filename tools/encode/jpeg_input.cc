// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// JPEG reading to RGBA rows. libjpeg reports errors through error_exit, which
// must not return; it longjmps back into the function that called setjmp,
// which keeps only plain locals (the C++ objects live in its callers).
#include "encode/jpeg_input.h"

// jpeglib.h needs size_t and FILE declared first.
#include <cstdio>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <map>

namespace vellum::tools {

namespace {

constexpr uint8_t kExifPrefix[6] = {'E', 'x', 'i', 'f', 0, 0};
constexpr char kXmpPrefix[] = "http://ns.adobe.com/xap/1.0/";  // and its NUL
constexpr char kExtendedXmpPrefix[] = "http://ns.adobe.com/xmp/extension/";
constexpr char kIccPrefix[] = "ICC_PROFILE";  // and its NUL, then sequence and count

struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  bool truncated;
};

void OnError(j_common_ptr info) {
  auto* e = reinterpret_cast<ErrorManager*>(info->err);
  (*info->err->format_message)(info, e->message);
  std::longjmp(e->jump, 1);
}

// Warnings are ignored but two: data that ends before the picture, at the
// file's end or at a marker inside a scan, which libjpeg would fill with
// grey.
void OnMessage(j_common_ptr info, int level) {
  auto* e = reinterpret_cast<ErrorManager*>(info->err);
  int code = info->err->msg_code;
  if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER)) {
    e->truncated = true;
    std::snprintf(e->message, sizeof e->message, "the file ends before the picture does");
    std::longjmp(e->jump, 1);
  }
}

bool StartsWith(const jpeg_marker_struct* m, const void* prefix, size_t size) {
  return m->data_length >= size && std::memcmp(m->data, prefix, size) == 0;
}

// EXIF, XMP and ICC from the saved APP1 and APP2 markers.
void CollectMetadata(const jpeg_decompress_struct& info, SourceMetadata* metadata) {
  std::map<int, std::vector<uint8_t>> icc_chunks;
  int icc_count = 0;
  bool icc_bad = false;
  for (const jpeg_marker_struct* m = info.marker_list; m != nullptr; m = m->next) {
    if (m->marker == JPEG_APP0 + 1 && StartsWith(m, kExifPrefix, sizeof kExifPrefix)) {
      if (metadata->exif.empty()) {
        metadata->exif.assign(m->data + sizeof kExifPrefix, m->data + m->data_length);
      }
    } else if (m->marker == JPEG_APP0 + 1 && StartsWith(m, kXmpPrefix, sizeof kXmpPrefix)) {
      if (metadata->xmp.empty()) {
        metadata->xmp.assign(m->data + sizeof kXmpPrefix, m->data + m->data_length);
      }
    } else if (m->marker == JPEG_APP0 + 1 &&
               StartsWith(m, kExtendedXmpPrefix, sizeof kExtendedXmpPrefix)) {
      if (metadata->lost.empty() || metadata->lost.back() != "extended XMP not kept") {
        metadata->lost.push_back("extended XMP not kept");
      }
    } else if (m->marker == JPEG_APP0 + 2 && StartsWith(m, kIccPrefix, sizeof kIccPrefix) &&
               m->data_length >= sizeof kIccPrefix + 2) {
      int sequence = m->data[sizeof kIccPrefix];
      int count = m->data[sizeof kIccPrefix + 1];
      if (sequence < 1 || sequence > count || (icc_count != 0 && count != icc_count) ||
          icc_chunks.count(sequence) != 0) {
        icc_bad = true;
      }
      icc_count = count;
      icc_chunks[sequence].assign(m->data + sizeof kIccPrefix + 2, m->data + m->data_length);
    }
  }
  if (icc_count == 0) {
    return;
  }
  if (icc_bad || static_cast<int>(icc_chunks.size()) != icc_count) {
    metadata->lost.push_back("ICC profile not kept: its APP2 chunks are incomplete");
    return;
  }
  for (const auto& [sequence, chunk] : icc_chunks) {
    metadata->icc.insert(metadata->icc.end(), chunk.begin(), chunk.end());
  }
}

struct Target {
  const ReadLimits* limits;
  SourceFrame* frame;
  SourceMetadata* metadata;
  uint32_t* width;
  uint32_t* height;
  std::string* why;
};

bool Accept(Target* t, uint32_t width, uint32_t height) {
  if (!CheckSourceSize(width, height, *t->limits, t->why)) {
    return false;
  }
  *t->width = width;
  *t->height = height;
  t->frame->rgba.clear();
  return true;
}

// Room for one more row; the rows grow with the data.
uint8_t* NextRow(Target* t, uint32_t row, uint32_t width) {
  size_t row_bytes = static_cast<size_t>(width) * 4;
  t->frame->rgba.resize((static_cast<size_t>(row) + 1) * row_bytes);
  return t->frame->rgba.data() + static_cast<size_t>(row) * row_bytes;
}

// 0 on success, 1 for a libjpeg error or truncation, 2 for CMYK, 3 for a
// picture the limits refuse.
int Decode(const uint8_t* data, size_t size, ErrorManager* errors, Target* target) {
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
  jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
  jpeg_save_markers(&info, JPEG_APP0 + 2, 0xFFFF);
  (void)jpeg_read_header(&info, TRUE);
  if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
    jpeg_destroy_decompress(&info);
    return 2;
  }
  if (!Accept(target, info.image_width, info.image_height)) {
    jpeg_destroy_decompress(&info);
    return 3;
  }
  CollectMetadata(info, target->metadata);
  info.out_color_space = JCS_EXT_RGBA;
  (void)jpeg_start_decompress(&info);
  if (info.output_components != 4 || info.output_width != info.image_width ||
      info.output_height != info.image_height) {
    jpeg_destroy_decompress(&info);
    return 1;
  }
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = NextRow(target, info.output_scanline, info.output_width);
    (void)jpeg_read_scanlines(&info, &row, 1);
  }
  (void)jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return 0;
}

}  // namespace

bool LooksLikeJpeg(std::span<const uint8_t> data) {
  return data.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

bool ReadJpegPicture(std::span<const uint8_t> data, const ReadLimits& limits, uint32_t* width,
                     uint32_t* height, SourceFrame* frame, SourceMetadata* metadata,
                     std::string* why) {
  ErrorManager errors{};
  Target target{&limits, frame, metadata, width, height, why};
  switch (Decode(data.data(), data.size(), &errors, &target)) {
    case 0:
      return true;
    case 1:
      frame->rgba.clear();
      *why = std::string(errors.truncated ? "a cut JPEG file: " : "not a readable JPEG file: ") +
             errors.message;
      return false;
    case 2:
      *why = "a CMYK JPEG picture; convert it to RGB first";
      return false;
    default:
      return false;  // *why set by Accept
  }
}

}  // namespace vellum::tools
