// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Metadata records looked up by tag.
#include "cli/metadata_records.h"

#include <vellum/vellumDecoder.h>
#include <vellum/vellumEncoder.h>  // the metadata tags

namespace vellum::tools {

namespace {

std::span<const uint8_t> Find(void* decoder, std::span<const uint8_t> file, uint16_t tag) {
  uint8_t* body = nullptr;
  int32_t size = 0;
  // A failed lookup, a null body and an empty body all end as an empty span, so callers cannot
  // tell them apart. The size test also keeps a negative size from turning into a huge size_t.
  if (vellumGetAdditionalInfo(decoder, file.data(), static_cast<int32_t>(file.size()), tag, &body,
                              &size) != VELLUM_OK ||
      body == nullptr || size <= 0) {
    return {};
  }
  return {body, static_cast<size_t>(size)};
}

}  // namespace

PictureMetadata FindMetadata(void* decoder, std::span<const uint8_t> file) {
  // The values follow the field order of PictureMetadata; all three have the same type, so a
  // swapped pair would still compile.
  return PictureMetadata{Find(decoder, file, VELLUM_TAG_EXIF), Find(decoder, file, VELLUM_TAG_XMP),
                         Find(decoder, file, VELLUM_TAG_ICC)};
}

const char* MetadataName(uint16_t tag) {
  switch (tag) {
    case VELLUM_TAG_EXIF:
      return "exif";
    case VELLUM_TAG_XMP:
      return "xmp";
    case VELLUM_TAG_ICC:
      return "icc profile";
    default:
      return nullptr;
  }
}

}  // namespace vellum::tools
