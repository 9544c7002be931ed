// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Pieces of the image harnesses' inputs: Annex-B bytes cut into access units, the output
// formats, the bytes a request needs.
#ifndef VELLUM_FUZZ_IMAGE_INPUT_H_
#define VELLUM_FUZZ_IMAGE_INPUT_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "codec/nal_unit.h"
#include "codec/start_code_split.h"
#include "support/container_writer.h"
#include "support/output_bytes.h"
#include "vellum/vellumDecoder.h"

namespace vellum::fuzz {

inline uint16_t Le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// VELLUM_OUT_* values and two that write nothing.
inline constexpr int32_t kFormats[8] = {0, 1, 2, 3, 4, 6, 5, -1};

// The access units of an Annex-B stream, each with its start codes.
inline std::vector<std::vector<uint8_t>> AccessUnits(const uint8_t* stream, size_t size) {
  std::vector<std::vector<uint8_t>> units;
  if (size == 0) return units;
  StartCodeSplitter split(stream, size);
  std::vector<uint8_t> current;
  bool haveVcl = false;
  size_t from = 0;
  for (UnitSpan unit; split.Next(&unit);) {
    const NalUnitKind kind = ClassifyNalUnit(stream + unit.offset, unit.size);
    // From the end of the unit before: this unit's start code and bytes.
    const size_t to = unit.offset + unit.size;
    if (BeginsAccessUnit(kind, haveVcl)) {
      units.push_back(current);
      current.clear();
      haveVcl = false;
    }
    current.insert(current.end(), stream + from, stream + to);
    from = to;
    haveVcl = haveVcl || kind.vcl;
  }
  current.insert(current.end(), stream + from, stream + size);
  units.push_back(current);
  return units;
}

// Bytes a request needs.
using test::OutputBytes;

// A container around Annex-B bytes: the header from six bytes (flags, width, height: 16 bits
// each, LE), one frame record per access unit, the frame index as its delay. With an alpha
// plane the alpha record is a copy of the colour record, or with independentAlpha the next
// access unit (the last frame's alpha repeats its colour unit when none is left).
inline std::vector<uint8_t> PackStream(const uint8_t* header, const uint8_t* stream, size_t size,
                                       bool independentAlpha) {
  test::HeaderFacts facts;
  facts.flags = Le16(header);
  facts.width = Le16(header + 2);
  facts.height = Le16(header + 4);
  const bool alpha = (facts.flags & test::kFlagAlpha) != 0;
  const size_t step = alpha && independentAlpha ? 2 : 1;
  const std::vector<std::vector<uint8_t>> units = AccessUnits(stream, size);
  facts.frameCount = static_cast<uint16_t>((units.size() + step - 1) / step);
  test::ContainerWriter writer;
  writer.Header(facts);
  for (size_t i = 0; i < units.size(); i += step) {
    writer.Frame(units[i], static_cast<uint16_t>(i / step));
    if (alpha) writer.Alpha(step == 2 && i + 1 < units.size() ? units[i + 1] : units[i]);
  }
  return writer.Bytes();
}

}  // namespace vellum::fuzz

#endif  // VELLUM_FUZZ_IMAGE_INPUT_H_
