// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Classification of HEVC NAL units by their header.
#include "codec/nal_unit.h"

namespace vellum {

namespace {

constexpr uint32_t kIdrWithLeading = 19;  // IDR_W_RADL
constexpr uint32_t kIdrNoLeading = 20;    // IDR_N_LP
constexpr uint32_t kLastVclType = 31;
constexpr uint32_t kVps = 32;
constexpr uint32_t kPps = 34;
constexpr uint32_t kEndOfBitstream = 37;
constexpr uint32_t kPrefixSei = 39;

}  // namespace

NalUnitKind ClassifyNalUnit(const uint8_t* unit, size_t size) noexcept {
  NalUnitKind kind = {0, false, false, false, false, false};
  if (!unit || size < 2) return kind;
  const uint32_t type = (unit[0] >> 1) & 0x3F;
  kind.type = static_cast<uint8_t>(type);
  if (type <= kLastVclType) {
    kind.vcl = true;
    kind.idr = type == kIdrWithLeading || type == kIdrNoLeading;
    kind.beginsPicture = size > 2 && (unit[2] & 0x80) != 0;
    return kind;
  }
  kind.parameterSet = type >= kVps && type <= kPps;
  // VPS, SPS, PPS, AUD, EOS, EOB (32..37); suffix SEI (40) and filler data (38) stay with
  // the access unit they follow.
  kind.beginsAfterVcl = (type >= kVps && type <= kEndOfBitstream) || type == kPrefixSei ||
                        (type >= 41 && type <= 44) || (type >= 48 && type <= 55);
  return kind;
}

bool BeginsAccessUnit(const NalUnitKind& kind, bool haveVcl) noexcept {
  return haveVcl && (kind.beginsPicture || kind.beginsAfterVcl);
}

}  // namespace vellum
