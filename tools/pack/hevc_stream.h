// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Inspection of HEVC Annex-B streams: NAL unit split, sequence parameter set
// facts and a per-stream summary for the checks of `vellum pack`.
#ifndef VELLUM_TOOLS_PACK_HEVC_STREAM_H_
#define VELLUM_TOOLS_PACK_HEVC_STREAM_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace vellum::tools {

// NAL unit types the checks care about.
enum : uint8_t {
  kNalIrapFirst = 16,  // BLA_W_LP; IRAP pictures are types 16 to 23 (22, 23 reserved)
  kNalIrapLast = 21,   // CRA_NUT, the last non-reserved IRAP type
  kNalVclLast = 31,
  kNalVps = 32,
  kNalSps = 33,
  kNalPps = 34,
};

// One NAL unit of a byte stream: `offset` is the position of its 2-byte
// header in the stream, `size` its length without start code or trailing
// zero bytes.
struct NalUnit {
  size_t offset;
  size_t size;
  uint8_t type;
  uint8_t layer_id;
};

// Cuts an Annex-B byte stream into NAL units and hands them to `visit` in
// stream order; a visit returning false stops the walk with its reason in
// *why. The stream must begin with a start code (leading zero bytes allowed).
// Fails with a reason for a stream without start code, a unit shorter than
// its 2-byte header, a set forbidden bit or a temporal id of zero.
using NalVisitor = std::function<bool(const NalUnit& unit, std::string* why)>;
[[nodiscard]] bool ForEachNalUnit(std::span<const uint8_t> stream, const NalVisitor& visit,
                                  std::string* why);

// What a sequence parameter set says about the pictures.
struct SpsFacts {
  uint32_t chroma_format_idc = 0;  // 0 monochrome, 1 4:2:0, 2 4:2:2, 3 4:4:4
  bool separate_colour_planes = false;
  uint32_t coded_width = 0;  // pic_width_in_luma_samples
  uint32_t coded_height = 0;
  uint32_t visible_width = 0;  // after the conformance window
  uint32_t visible_height = 0;
  uint32_t bit_depth_luma = 0;
  uint32_t bit_depth_chroma = 0;
  uint32_t max_num_reorder_pics = 0;  // of the highest sub-layer
};

// Parses the start of an SPS NAL unit (2-byte header included) up to the
// sub-layer ordering info. Fails with a reason when the unit ends early or a
// value is out of its range.
[[nodiscard]] bool ParseSps(std::span<const uint8_t> nal, SpsFacts* facts, std::string* why);

// The facts of one frame record's stream that `vellum pack` checks.
struct StreamSummary {
  size_t pictures = 0;                // VCL units that begin a picture
  bool all_pictures_irap = true;      // every VCL unit is an IRAP picture's
  bool parameter_sets_first = false;  // VPS, SPS and PPS all come before the first VCL unit
  bool has_vps = false;
  bool has_sps = false;
  bool has_pps = false;
  bool has_other_layers = false;  // units with a nuh_layer_id above 0
  std::vector<SpsFacts> sps;      // in stream order, at most kMaxSpsPerStream
};

// More SPS units than this in one stream make SummarizeStream fail: a frame
// record needs one, and a cap keeps a hostile stream from growing the list.
inline constexpr size_t kMaxSpsPerStream = 16;

[[nodiscard]] bool SummarizeStream(std::span<const uint8_t> stream, StreamSummary* summary,
                                   std::string* why);

}  // namespace vellum::tools

#endif  // VELLUM_TOOLS_PACK_HEVC_STREAM_H_
