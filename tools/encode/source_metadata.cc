// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The EXIF Orientation entry: a TIFF header ("II*\0" little-endian or
// "MM\0*" big-endian, then the offset of IFD0), IFD0's entry count, and
// 12-byte entries of tag, type, count and value; Orientation is one SHORT
// held in the first two bytes of the value field.
#include "encode/source_metadata.h"

#include <cstring>
#include <string_view>

namespace vellum::tools {

namespace {

constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kTypeShort = 3;

// The byte offset of the Orientation entry's value in `exif`, or 0 when the
// structure holds none; *big_endian gives the byte order.
size_t OrientationValueOffset(const std::vector<uint8_t>& exif, bool* big_endian) {
  if (exif.size() < 8) {
    return 0;
  }
  bool big = exif[0] == 'M' && exif[1] == 'M' && exif[2] == 0 && exif[3] == 42;
  bool little = exif[0] == 'I' && exif[1] == 'I' && exif[2] == 42 && exif[3] == 0;
  if (!big && !little) {
    return 0;
  }
  *big_endian = big;
  auto u16 = [&](size_t at) -> uint32_t {
    return big ? (uint32_t{exif[at]} << 8) | exif[at + 1] : (uint32_t{exif[at + 1]} << 8) | exif[at];
  };
  auto u32 = [&](size_t at) -> uint64_t {
    return big ? (uint64_t{u16(at)} << 16) | u16(at + 2) : (uint64_t{u16(at + 2)} << 16) | u16(at);
  };
  uint64_t ifd = u32(4);
  if (ifd + 2 > exif.size()) {
    return 0;
  }
  uint32_t count = u16(static_cast<size_t>(ifd));
  for (uint32_t i = 0; i < count; ++i) {
    uint64_t entry = ifd + 2 + uint64_t{i} * 12;
    if (entry + 12 > exif.size()) {
      return 0;
    }
    auto at = static_cast<size_t>(entry);
    if (u16(at) == kOrientationTag) {
      return u16(at + 2) == kTypeShort && u32(at + 4) == 1 ? at + 8 : 0;
    }
  }
  return 0;
}

}  // namespace

int ExifOrientation(const std::vector<uint8_t>& exif) {
  bool big = false;
  size_t at = OrientationValueOffset(exif, &big);
  if (at == 0) {
    return 1;
  }
  uint32_t value = big ? (uint32_t{exif[at]} << 8) | exif[at + 1]
                       : (uint32_t{exif[at + 1]} << 8) | exif[at];
  return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
}

void ClearExifOrientation(std::vector<uint8_t>* exif) {
  bool big = false;
  size_t at = OrientationValueOffset(*exif, &big);
  if (at != 0) {
    (*exif)[at] = big ? 0 : 1;
    (*exif)[at + 1] = big ? 1 : 0;
  }
}

void ClearXmpOrientation(std::vector<uint8_t>* xmp) {
  std::string_view text(reinterpret_cast<const char*>(xmp->data()), xmp->size());
  const std::string_view name = "tiff:Orientation";
  for (size_t at = text.find(name); at != std::string_view::npos;
       at = text.find(name, at + name.size())) {
    // attribute: tiff:Orientation="6"; element: <tiff:Orientation>6<
    size_t value = at + name.size();
    if (value + 2 < text.size() && text[value] == '=' &&
        (text[value + 1] == '"' || text[value + 1] == '\'')) {
      value += 2;
    } else if (value < text.size() && text[value] == '>' && at > 0 && text[at - 1] == '<') {
      value += 1;
    } else {
      continue;
    }
    if (value + 1 < text.size() && text[value] >= '1' && text[value] <= '8' &&
        (text[value + 1] == '"' || text[value + 1] == '\'' || text[value + 1] == '<')) {
      (*xmp)[value] = '1';
    }
  }
}

}  // namespace vellum::tools
