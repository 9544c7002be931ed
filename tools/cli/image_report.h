// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// What `vellum info` reports about a file, gathered from the decoder's
// exports and the tool's segment listing.
#ifndef VELLUM_TOOLS_CLI_IMAGE_REPORT_H_
#define VELLUM_TOOLS_CLI_IMAGE_REPORT_H_

#include <vellum/vellumDecoder.h>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "pack/segment_list.h"

namespace vellum::tools {

struct FrameReport {
  int32_t index = 0;
  bool complete = false;         // vellumCanDecode gave VELLUM_OK
  std::optional<int32_t> delay;  // animated images, when vellumGetDelayTime succeeds
  uint32_t colour_bytes = 0;     // payload sizes from the listing, 0 when not listed
  uint32_t alpha_bytes = 0;
};

// The metadata records found, by their body sizes (0: none).
struct MetadataReport {
  size_t exif_bytes = 0;
  int exif_orientation = 0;  // 1 to 8; 0 when the EXIF holds none
  size_t xmp_bytes = 0;
  size_t icc_bytes = 0;
};

struct ImageReport {
  std::string file;
  uint64_t file_size = 0;
  HeaderInfo header{};  // fields 0 to 8 from vellumParseHeader
  // From the listing's header record (vellumParseHeader does not report
  // flag bits 7 to 9); unknown when the listing found no header.
  std::optional<uint32_t> flags;
  bool chroma444 = false;
  bool rgb_planes = false;
  bool full_range = false;
  bool animated = false;
  bool alpha = false;
  int32_t requestable_frames = 0;         // frameCount when animated, else flagsLow
  int32_t complete_frames = 0;            // leading frames whose records are complete
  int32_t incomplete_result = VELLUM_OK;  // vellumCanDecode of the first incomplete frame
  std::vector<FrameReport> frames;        // the first kMaxReportedFrames
  int32_t color_result = VELLUM_OK;       // of vellumGetColorMap (animated images)
  int32_t color_count = 0;
  std::vector<std::array<uint8_t, 3>> colors;
  SegmentList segments;
  // One per listed info record: its body when that is printable ASCII
  // (the first kInfoTextBytes, "..." marking a cut), else empty.
  std::vector<std::string> info_texts;
  MetadataReport metadata;
};

inline constexpr size_t kInfoTextBytes = 60;

inline constexpr int32_t kMaxReportedFrames = 1000;

// Fills *report for file[0..size). Returns VELLUM_OK, or the failing result
// of vellumParseHeader, or kCodecSetupFailed when no decoder handle could be
// made (then only report->header is filled); a file whose frames are not all
// complete is reported, not failed.
[[nodiscard]] int32_t GatherReport(const std::string& name, std::span<const uint8_t> file,
                                   ImageReport* report);

const char* ImageTypeName(int32_t image_type);

}  // namespace vellum::tools

#endif  // VELLUM_TOOLS_CLI_IMAGE_REPORT_H_
