// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Reading PNG files back in tests, through libpng's simplified interface.
#ifndef VELLUM_TESTS_TOOLS_PNG_READ_H_
#define VELLUM_TESTS_TOOLS_PNG_READ_H_

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vellum::tools::testing {

struct PngPixels {
  uint32_t width = 0;
  uint32_t height = 0;
  int channels = 0;  // 3 for RGB files, 4 for files with alpha
  bool eight_bit = false;
  std::vector<uint8_t> pixels;  // rows top to bottom, no gaps
};

// Reads `path` as 8-bit RGB or RGBA, whichever the file holds; false when
// libpng cannot read it.
bool ReadPng(const std::string& path, PngPixels* png, std::string* why);

// The metadata chunks of a PNG file, read by walking its chunks (not
// through libpng): the ICC profile of iCCP inflated, eXIf as it is, and the
// text of the iTXt chunk keyed "XML:com.adobe.xmp". Empty when absent.
struct PngMetadataChunks {
  std::vector<uint8_t> icc;
  std::string icc_name;
  std::vector<uint8_t> exif;
  std::string xmp;
  std::map<std::string, int> counts;  // chunks of each type
};
bool ReadPngMetadata(const std::string& path, PngMetadataChunks* chunks, std::string* why);

}  // namespace vellum::tools::testing

#endif  // VELLUM_TESTS_TOOLS_PNG_READ_H_
