// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Reference HEVC decoding for tests: libavcodec driven the ordinary way, not our codec layer.
#ifndef VELLUM_TESTS_REFERENCE_REFERENCE_DECODER_H_
#define VELLUM_TESTS_REFERENCE_REFERENCE_DECODER_H_

#include <cstdint>
#include <string>
#include <vector>

namespace vellum::reference {

// A decoded picture, cropped by libavcodec, planes tightly packed.
struct Picture {
  int width = 0;
  int height = 0;
  int chromaWidth = 0;
  int chromaHeight = 0;
  std::string pixelFormat;  // libavcodec's name, e.g. "yuv420p"
  int accessUnit = -1;      // index of the access unit, in decoding order, that coded it
  std::vector<uint8_t> planes[3];
};

struct Options {
  bool skipLoopFilter = false;  // skip_loop_filter = AVDISCARD_ALL
};

// Splits an Annex-B stream into access units with libavcodec's HEVC parser.
[[nodiscard]] std::vector<std::vector<uint8_t>> SplitAccessUnits(
    const std::vector<uint8_t>& stream);

// Decodes a whole stream (access units from the parser, then end of stream): every picture in
// output order. Empty on any libavcodec error. libavcodec's logging is silenced for the
// context only.
[[nodiscard]] std::vector<Picture> DecodeStream(const std::vector<uint8_t>& stream,
                                                const Options& options = {});

// The bytes of a file, empty when it cannot be read.
[[nodiscard]] std::vector<uint8_t> ReadFile(const std::string& path);

// MD5 of all pictures' planes, back to back, as lower-case hex (libavutil's MD5).
[[nodiscard]] std::string PlanesMd5(const std::vector<Picture>& pictures);

// MD5 of a byte string, as lower-case hex.
[[nodiscard]] std::string BytesMd5(const std::vector<uint8_t>& bytes);

}  // namespace vellum::reference

#endif  // VELLUM_TESTS_REFERENCE_REFERENCE_DECODER_H_
