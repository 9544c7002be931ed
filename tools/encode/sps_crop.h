// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// A conformance window written into the SPS of libx265's access units, for
// pictures smaller than the encoder codes: it takes no picture below one
// coding tree unit (16 x 16), so a smaller one is coded padded to 16 and the
// window crops the padding off again in every decoder.
#ifndef VELLUM_TOOLS_ENCODE_SPS_CROP_H_
#define VELLUM_TOOLS_ENCODE_SPS_CROP_H_

#include <cstdint>
#include <string>
#include <vector>

namespace vellum::tools {

// Rewrites every SPS in the Annex-B access unit *unit so that its pictures,
// coded_width x coded_height as the SPS says, are cropped to width x height
// (right and bottom), replacing a right and bottom window the SPS has;
// `chroma444` gives the offsets' unit (one or two luma samples). Fails when an SPS is not
// what libx265 writes (size or layout unexpected).
[[nodiscard]] bool CropSps(std::vector<uint8_t>* unit, uint32_t width, uint32_t height,
                           bool chroma444, std::string* why);

}  // namespace vellum::tools

#endif  // VELLUM_TOOLS_ENCODE_SPS_CROP_H_
