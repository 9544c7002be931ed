// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Two small VELLUM files written out byte by byte, with the image
// descriptions they encode: the writer must produce them and the listing
// must read them back.
#ifndef VELLUM_TESTS_TOOLS_CONTAINER_FIXTURES_H_
#define VELLUM_TESTS_TOOLS_CONTAINER_FIXTURES_H_

#include <cstdint>
#include <vector>

#include "pack/container_writer.h"

namespace vellum::tools::testing {

// Stream bytes are not looked at by the writer or the listing.
inline const std::vector<uint8_t> kStillPayload = {0x00, 0x00, 0x01, 0x26, 0x01, 0xAF};

// A 3 x 2 still image, one frame, an info record "hi" with tag 0x0100 right
// after the header.
inline const std::vector<uint8_t> kStillFile = {
    'V',  'E',  'L',  'L',  'U',  'M',         // 0: magic
    0x15, 0x00,                                // 6: header tag
    0x01, 0x00, 0x00,                          // 8: flags: flagsLow 1
    0xA5, 0x80, 0x46,                          // 11: sync
    0x03, 0x00, 0x00,                          // 14: width 3
    0x02, 0x00, 0x00,                          // 17: height 2
    0x01,                                      // 20: version
    0x00, 0x01, 0x02, 0x00, 'h',  'i',         // 21: info record, tag 0x0100, 2 bytes
    0xE0, 0xFF, 0x07, 0x06, 0x00, 0x00, 0x00,  // 27: frame record, payload at 7, 6 bytes
    0x00, 0x00, 0x01, 0x26, 0x01, 0xAF,        // 34: payload; file ends at 40
};

inline PackImage StillImage() {
  PackImage image;
  image.width = 3;
  image.height = 2;
  image.frames.push_back(PackFrame{kStillPayload, {}, 0});
  static const uint8_t kHi[] = {'h', 'i'};
  image.infos.push_back(PackInfo{0x0100, kHi, -1});
  return image;
}

inline const std::vector<uint8_t> kColour0 = {0xC0};
inline const std::vector<uint8_t> kAlpha0 = {0xA0, 0xA1};
inline const std::vector<uint8_t> kColour1 = {0xC1, 0xC2, 0xC3};
inline const std::vector<uint8_t> kAlpha1 = {0xA2};

// A 16 x 8 animation with alpha plane, 4:4:4 full-range pictures, two
// colours, delays 10 and 500, and an info record (tag 0x0200) after frame 0.
inline const std::vector<uint8_t> kAnimatedFile = {
    'V',  'E',  'L',  'L',  'U',  'M',  // 0
    0x15, 0x00,                         // 6
    0xE0, 0x02, 0x00,                   // 8: flags 0x2E0: alpha, animation block, 4:4:4, full range
    0xA5, 0x80, 0x46,                   // 11
    0x10, 0x00, 0x00,                   // 14: width 16
    0x08, 0x00, 0x00,                   // 17: height 8
    0x01,                               // 20
    0x02, 0x00,                         // 21: frame count 2
    0x02, 0x00,                         // 23: colour count 2
    0x01, 0x02, 0x03, 0x04, 0x05, 0x06,                          // 25: colours; header ends at 31
    0xE0, 0xFF, 0x09, 0x01, 0x00, 0x00, 0x00, 0x0A, 0x00, 0xC0,  // 31: frame 0, delay 10
    0xE0, 0xFF, 0x07, 0x02, 0x00, 0x00, 0x00, 0xA0, 0xA1,        // 41: its alpha record
    0x00, 0x02, 0x01, 0x00, 0x07,                                // 50: info record
    0xE0, 0xFF, 0x09, 0x03, 0x00, 0x00, 0x00, 0xF4, 0x01, 0xC1, 0xC2, 0xC3,  // 55: delay 500
    0xE0, 0xFF, 0x07, 0x01, 0x00, 0x00, 0x00, 0xA2,  // 67: alpha; file ends at 75
};

inline PackImage AnimatedImage() {
  PackImage image;
  image.width = 16;
  image.height = 8;
  image.animated = true;
  image.alpha = true;
  image.chroma444 = true;
  image.full_range = true;
  image.colors = {{1, 2, 3}, {4, 5, 6}};
  image.frames.push_back(PackFrame{kColour0, kAlpha0, 10});
  image.frames.push_back(PackFrame{kColour1, kAlpha1, 500});
  static const uint8_t kSeven[] = {7};
  image.infos.push_back(PackInfo{0x0200, kSeven, 0});
  return image;
}

}  // namespace vellum::tools::testing

#endif  // VELLUM_TESTS_TOOLS_CONTAINER_FIXTURES_H_
