// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The codec's one reader of HEVC NAL unit headers: a unit's type and what it means for
// access-unit assembly and for the image decode's restart points.
#ifndef VELLUM_CODEC_ACCESS_UNIT_BOUNDARY_H_
#define VELLUM_CODEC_ACCESS_UNIT_BOUNDARY_H_

#include <cstddef>
#include <cstdint>

namespace vellum {

// NAL unit header (big-endian, 16 bits), then for slice segments the slice header:
//
//   byte 0: forbidden_zero_bit(1) nal_unit_type(6) nuh_layer_id high bit(1)
//   byte 1: nuh_layer_id low bits(5) nuh_temporal_id_plus1(3)
//   byte 2: first_slice_segment_in_pic_flag(1) ...     (VCL units, types 0 to 31)
struct NalUnitKind {
  uint8_t type;         // nal_unit_type; 0 with vcl false for a unit shorter than its header
  bool vcl;             // a slice segment (types 0 to 31)
  bool idr;             // a slice segment of an IDR picture (IDR_W_RADL 19, IDR_N_LP 20)
  bool parameterSet;    // VPS, SPS or PPS (types 32 to 34)
  bool beginsPicture;   // a VCL unit with first_slice_segment_in_pic_flag set
  bool beginsAfterVcl;  // a non-VCL unit that opens the next access unit when it follows
                        // VCL units: VPS, SPS, PPS, access unit delimiter, end of sequence,
                        // end of bitstream, prefix SEI, reserved 41-44, unspecified 48-55
};

// Classifies the unit `unit[0..size)` (the bytes after the start code). Units shorter than
// the two header bytes are neither VCL nor boundaries; a VCL unit without a third byte does not
// begin a picture.
[[nodiscard]] NalUnitKind ClassifyNalUnit(const uint8_t* unit, size_t size) noexcept;

// True when `kind` begins a new access unit after units whose VCL content is `haveVcl`.
[[nodiscard]] bool BeginsAccessUnit(const NalUnitKind& kind, bool haveVcl) noexcept;

}  // namespace vellum

#endif  // VELLUM_CODEC_ACCESS_UNIT_BOUNDARY_H_
