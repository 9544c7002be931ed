// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Small metadata bodies for tests: an ICC profile and an EXIF structure.
#ifndef VELLUM_TESTS_TOOLS_METADATA_FIXTURES_H_
#define VELLUM_TESTS_TOOLS_METADATA_FIXTURES_H_

#include <cstdint>
#include <cstring>
#include <vector>

namespace vellum::tools::testing {

// A 132-byte ICC profile header with an empty tag table: a display profile
// of `colour_space` ("RGB " or "GRAY"), version 4.3, PCS XYZ under D50, as
// the profile checks of PNG writers want it.
inline std::vector<uint8_t> TinyIccProfile(const char colour_space[4]) {
  std::vector<uint8_t> p(132, 0);
  auto be32 = [&p](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
      p[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (24 - 8 * i));
    }
  };
  be32(0, 132);  // profile size
  p[8] = 4;      // version 4.3
  p[9] = 0x30;
  std::memcpy(&p[12], "mntr", 4);
  std::memcpy(&p[16], colour_space, 4);
  std::memcpy(&p[20], "XYZ ", 4);
  std::memcpy(&p[36], "acsp", 4);
  be32(68, 0x0000F6D6);  // D50 illuminant
  be32(72, 0x00010000);
  be32(76, 0x0000D32D);
  be32(128, 0);  // tag count
  return p;
}

// An EXIF TIFF structure whose first directory holds one entry, the
// Orientation, little-endian ("II*\0") or big-endian ("MM\0*").
inline std::vector<uint8_t> ExifWithOrientation(uint16_t orientation, bool big_endian) {
  std::vector<uint8_t> e;
  auto u16 = [&](uint16_t v) {
    e.push_back(static_cast<uint8_t>(big_endian ? v >> 8 : v & 0xFF));
    e.push_back(static_cast<uint8_t>(big_endian ? v & 0xFF : v >> 8));
  };
  auto u32 = [&](uint32_t v) {
    u16(static_cast<uint16_t>(big_endian ? v >> 16 : v & 0xFFFF));
    u16(static_cast<uint16_t>(big_endian ? v & 0xFFFF : v >> 16));
  };
  e.push_back(big_endian ? 'M' : 'I');
  e.push_back(big_endian ? 'M' : 'I');
  u16(42);
  u32(8);       // first directory
  u16(1);       // one entry
  u16(0x0112);  // Orientation
  u16(3);       // SHORT
  u32(1);
  u16(orientation);
  u16(0);  // the value's padding to 4 bytes
  u32(0);  // no next directory
  return e;
}

}  // namespace vellum::tools::testing

#endif  // VELLUM_TESTS_TOOLS_METADATA_FIXTURES_H_
