// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// PNG reading for tests with png_image, independent of the tool's writer.
#include "png_read.h"

#include <png.h>
#include <zlib.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace vellum::tools::testing {

// Reads PNG files back for tests in two independent ways. ReadPng lets libpng convert the picture
// to 8-bit RGB or RGBA, while ReadPngMetadata walks the chunks itself and uses zlib only to
// inflate the colour profile. Both return false with a reason in why.
bool ReadPng(const std::string& path, PngPixels* png, std::string* why) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    *why = image.message;
    return false;
  }
  bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  // This has to come before image.format is overwritten, while it still describes the file: LINEAR
  // marks 16-bit samples and a missing COLOR flag marks greyscale, and either one gives false.
  png->eight_bit =
      (image.format & PNG_FORMAT_FLAG_LINEAR) == 0 && (image.format & PNG_FORMAT_FLAG_COLOR) != 0;
  image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  png->width = image.width;
  png->height = image.height;
  png->channels = alpha ? 4 : 3;
  png->pixels.assign(PNG_IMAGE_SIZE(image), 0);
  if (!png_image_finish_read(&image, nullptr, png->pixels.data(), 0, nullptr)) {
    *why = image.message;
    png_image_free(&image);
    return false;
  }
  return true;
}

bool ReadPngMetadata(const std::string& path, PngMetadataChunks* chunks, std::string* why) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened yields no bytes and so fails the signature check below.
  std::vector<uint8_t> f(std::istreambuf_iterator<char>(in), {});
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (f.size() < 8 || std::memcmp(f.data(), kSignature, 8) != 0) {
    *why = "not a PNG file";
    return false;
  }
  *chunks = PngMetadataChunks{};
  size_t pos = 8;
  // Twelve bytes are the length, type and CRC of a chunk with no data. The length check below
  // keeps pos within the file, so the subtraction cannot wrap.
  while (f.size() - pos >= 12) {
    size_t length = size_t{f[pos]} << 24 | size_t{f[pos + 1]} << 16 | size_t{f[pos + 2]} << 8 |
                    size_t{f[pos + 3]};
    std::string type(f.begin() + static_cast<long>(pos) + 4, f.begin() + static_cast<long>(pos) + 8);
    if (length > f.size() - pos - 12) {
      *why = "chunk " + type + " runs past the end";
      return false;
    }
    const uint8_t* data = f.data() + pos + 8;
    ++chunks->counts[type];
    if (type == "iCCP") {
      const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(data, 0, length));
      if (nul == nullptr || nul + 2 > data + length) {
        *why = "malformed iCCP";
        return false;
      }
      chunks->icc_name.assign(reinterpret_cast<const char*>(data),
                              static_cast<size_t>(nul - data));
      const uint8_t* z = nul + 2;  // past the compression method
      // The buffer caps the inflated profile at 1 MiB; a larger one makes uncompress fail.
      std::vector<uint8_t> profile(1 << 20);
      uLongf got = profile.size();
      if (uncompress(profile.data(), &got, z, static_cast<uLong>(data + length - z)) != Z_OK) {
        *why = "iCCP does not inflate";
        return false;
      }
      profile.resize(got);
      chunks->icc = std::move(profile);
    } else if (type == "eXIf") {
      chunks->exif.assign(data, data + length);
    } else if (type == "iTXt") {
      // The array's size includes its final zero, so comparing 18 bytes matches the whole keyword
      // and not just a prefix. The byte after it must be 0, which leaves compressed text out.
      static const char kKey[] = "XML:com.adobe.xmp";
      // keyword \0, compression flag, method, language \0, translated keyword \0, text
      if (length > sizeof kKey + 1 && std::memcmp(data, kKey, sizeof kKey) == 0 &&
          data[sizeof kKey] == 0) {
        const uint8_t* p = data + sizeof kKey + 2;
        const uint8_t* end = data + length;
        // Steps past the language and the translated keyword, leaving p just after the second
        // zero, or at the end if there are fewer.
        for (int nuls = 0; nuls < 2 && p < end; ++p) {
          nuls += *p == 0;
        }
        chunks->xmp.assign(reinterpret_cast<const char*>(p), static_cast<size_t>(end - p));
      }
    }
    pos += length + 12;
  }
  return true;
}

}  // namespace vellum::tools::testing
