// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// A picture's metadata records (EXIF, XMP, ICC profile), found through the
// decoder's additional-info lookup.
#ifndef VELLUM_TOOLS_CLI_METADATA_RECORDS_H_
#define VELLUM_TOOLS_CLI_METADATA_RECORDS_H_

#include <cstdint>
#include <span>

namespace vellum::tools {

// Record bodies inside the file they were found in; empty when absent.
struct PictureMetadata {
  std::span<const uint8_t> exif;  // EXIF TIFF structure
  std::span<const uint8_t> xmp;   // XMP packet
  std::span<const uint8_t> icc;   // ICC profile
};

// The first record of each metadata tag in `file`, through `decoder` (a
// handle made for `file`).
[[nodiscard]] PictureMetadata FindMetadata(void* decoder, std::span<const uint8_t> file);

// "exif", "xmp" or "icc profile" for a metadata tag; null for another tag.
[[nodiscard]] const char* MetadataName(uint16_t tag);

}  // namespace vellum::tools

#endif  // VELLUM_TOOLS_CLI_METADATA_RECORDS_H_
