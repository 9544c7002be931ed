// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Decodes every frame of the given files through the public functions, in
// every output format at the image size and at scaled sizes, and writes one
// line per decode:
//   FILE FRAME FORMAT WIDTHxHEIGHT RESULT MD5
// FILE is the file's base name, RESULT the decode's result code, MD5 that of
// the whole output buffer (pre-filled with 0xEE) or "-" when the decode
// failed. A file without a valid header gives the one line
//   FILE - - - RESULT -
// with vellumParseHeader's result (-1: the stream could not be wrapped). Lists made on different targets compare with diff. .vlm files are
// decoded as they are; an HEVC stream (any other name) is first wrapped in a
// file of its own size: a still for one access unit, else an animation of one
// frame per access unit.
// Usage: vellum_decode_digests OUT FILE...
#include <vellum/vellumDecoder.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "reference/reference_decoder.h"
#include "support/container_writer.h"
#include "support/output_bytes.h"

namespace {

using vellum::test::ByteVector;
using vellum::test::ContainerWriter;
using vellum::test::HeaderFacts;

struct Format {
  const char* name;
  int32_t value;
};

constexpr Format kFormats[] = {
    {"yuv", VELLUM_OUT_YUV_PLANAR},
    {"rgb24", VELLUM_OUT_RGB24},
    {"bgr24", VELLUM_OUT_BGR24},
    {"rgba", VELLUM_OUT_RGBA},
    {"bgra", VELLUM_OUT_BGRA},
    {"rgba-premultiplied", VELLUM_OUT_RGBA_PREMULTIPLIED},
};

struct Size {
  int32_t width;
  int32_t height;
};

// Room for a request. The header does not say whether pictures are 4:4:4,
// so planar requests get room for either layout.
size_t OutputBytes(const Size& s, const Format& f) {
  const size_t room444 = vellum::test::OutputBytes(f.value, s.width, s.height, true);
  return std::max(room444, vellum::test::OutputBytes(f.value, s.width, s.height, false));
}

// The image size, half of it, an uneven reduction and, for small images, an
// enlargement.
std::vector<Size> SizesFor(int32_t w, int32_t h) {
  std::vector<Size> sizes = {{w, h}, {(w + 1) / 2, (h + 1) / 2}, {w * 3 / 4 + 1, h / 3 + 1}};
  if (w * h <= 320 * 240) sizes.push_back({2 * w + 3, h * 3 / 2});
  return sizes;
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// An HEVC stream wrapped in a file of its picture size; empty when the
// reference decoder finds no picture in it.
ByteVector Wrap(const ByteVector& stream) {
  const std::vector<vellum::reference::Picture> pictures = vellum::reference::DecodeStream(stream);
  if (pictures.empty()) return {};
  const vellum::reference::Picture& p = pictures[0];
  const uint32_t flags = p.pixelFormat == "yuv444p" ? vellum::test::kFlag444 : 0;
  const std::vector<ByteVector> units = vellum::reference::SplitAccessUnits(stream);
  const uint32_t w = static_cast<uint32_t>(p.width);
  const uint32_t h = static_cast<uint32_t>(p.height);
  if (units.size() == 1) {
    return ContainerWriter().Header(HeaderFacts::Still(w, h, flags)).Frame(stream).Bytes();
  }
  ContainerWriter writer;
  writer.Header(HeaderFacts::Animated(w, h, static_cast<uint16_t>(units.size()), flags));
  for (const ByteVector& unit : units) writer.Frame(unit, 10);
  return writer.Bytes();
}

// Appends the lines of one file to out; false when it cannot be read.
bool DigestFile(const std::string& path, std::FILE* out) {
  ByteVector file = vellum::reference::ReadFile(path);
  if (file.empty()) {
    std::fprintf(stderr, "%s: cannot read\n", path.c_str());
    return false;
  }
  if (!EndsWith(path, ".vlm")) file = Wrap(file);
  const int32_t size = static_cast<int32_t>(file.size());
  const std::string name = BaseName(path);
  HeaderInfo info{};
  const int32_t parsed = file.empty() ? -1 : vellumParseHeader(file.data(), size, &info);
  if (parsed != VELLUM_OK) {
    std::fprintf(out, "%s - - - %d -\n", name.c_str(), static_cast<int>(parsed));
    return true;
  }
  void* decoder = vellumDecCreate(file.data(), size);
  for (int32_t k = 0; k < info.frameCount; ++k) {
    for (const Size& s : SizesFor(info.width, info.height)) {
      for (const Format& f : kFormats) {
        ByteVector pixels(OutputBytes(s, f), 0xEE);
        OutputBuffer buffer = {pixels.data(), 0, s.width, s.height, f.value, 0};
        const int32_t rc =
            decoder ? vellumDecodeImage(decoder, file.data(), size, k, &buffer) : -1;
        const std::string md5 = rc == VELLUM_OK ? vellum::reference::BytesMd5(pixels) : "-";
        std::fprintf(out, "%s %d %s %dx%d %d %s\n", name.c_str(), static_cast<int>(k), f.name,
                     static_cast<int>(s.width), static_cast<int>(s.height), static_cast<int>(rc),
                     md5.c_str());
      }
    }
  }
  vellumDecDestroy(decoder);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUT FILE...\n", argv[0]);
    return 64;
  }
  // Binary mode: the same line ends on every target.
  std::FILE* out = std::fopen(argv[1], "wb");
  if (!out) {
    std::fprintf(stderr, "%s: cannot write\n", argv[1]);
    return 1;
  }
  bool ok = true;
  for (int i = 2; i < argc; ++i) ok = DigestFile(argv[i], out) && ok;
  ok = std::fclose(out) == 0 && ok;
  return ok ? 0 : 1;
}
