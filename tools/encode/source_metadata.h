// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The metadata an input picture carries, as `vellum encode` keeps it: EXIF,
// XMP and the ICC profile, and the EXIF orientation the pixels are turned by.
#ifndef VELLUM_TOOLS_ENCODE_SOURCE_METADATA_H_
#define VELLUM_TOOLS_ENCODE_SOURCE_METADATA_H_

#include <cstdint>
#include <string>
#include <vector>

namespace vellum::tools {

struct SourceMetadata {
  std::vector<uint8_t> exif;  // TIFF structure from "II*\0" or "MM\0*"
  std::vector<uint8_t> xmp;   // the XMP packet
  std::vector<uint8_t> icc;   // the ICC profile
  // What the input holds that is not kept, e.g. "extended XMP of a JPEG not
  // kept"; each goes into the report line.
  std::vector<std::string> lost;
};

// The EXIF Orientation (tag 0x0112 of IFD0) of `exif`, 1 to 8; 1 when the
// structure has none or it is out of range.
[[nodiscard]] int ExifOrientation(const std::vector<uint8_t>& exif);

// Sets the Orientation entry of `exif` to 1 where it has one (the bytes are
// otherwise left as they are). Malformed structures are left alone.
void ClearExifOrientation(std::vector<uint8_t>* exif);

// Sets a tiff:Orientation of the XMP packet (attribute or element form) to
// 1, keeping the packet's length.
void ClearXmpOrientation(std::vector<uint8_t>* xmp);

}  // namespace vellum::tools

#endif  // VELLUM_TOOLS_ENCODE_SOURCE_METADATA_H_
