// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// A listing of a VELLUM file's segments: image header facts, frame records
// and additional-info records with their offsets. The decoder's exports
// give header facts and look records up by tag; this listing gives what they
// do not: flag bits 7 to 9 and every info record in file order.
#ifndef VELLUM_TOOLS_PACK_SEGMENT_LIST_H_
#define VELLUM_TOOLS_PACK_SEGMENT_LIST_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vellum::tools {

struct ListedHeader {
  size_t offset = 0;  // of the header's tag
  uint32_t flags = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t frame_count = 1;  // from the animation block, else 1
  uint32_t color_count = 0;
  size_t body_offset = 0;  // first byte after the header record
};

struct ListedRecord {
  size_t offset = 0;          // of the record's tag
  size_t payload_offset = 0;  // from the record's tag
  uint32_t payload_size = 0;
};

struct ListedFrame {
  ListedRecord colour;
  ListedRecord alpha;  // payload_size 0 when the image has no alpha plane
  uint16_t delay = 0;  // read in animated images only
};

struct ListedInfo {
  uint16_t tag = 0;
  size_t offset = 0;  // of the record's tag; the body starts 4 bytes later
  uint32_t length = 0;
  bool before_header = false;  // such a record's length counts its whole segment
};

enum class ListEnd {
  kComplete,   // every segment lies whole inside the data
  kTruncated,  // the data ends inside a segment: more bytes may complete it
  kCorrupt,    // a segment is malformed
  kNoHeader,   // the segments before the end hold no image header
};

struct SegmentList {
  bool has_header = false;
  ListedHeader header;
  std::vector<ListedFrame> frames;  // the first kMaxListedFrames
  size_t frame_total = 0;           // every frame met
  std::vector<ListedInfo> infos;    // the first kMaxListedInfos
  size_t info_total = 0;
  ListEnd end = ListEnd::kComplete;
  size_t end_offset = 0;  // where the walk stopped
  std::string problem;    // what stopped it, for kTruncated, kCorrupt and kNoHeader
};

inline constexpr size_t kMaxListedFrames = 65536;
inline constexpr size_t kMaxListedInfos = 4096;

// Walks file[0..size) the way the decoder does: segments before the image
// header with their whole-segment length, the header, then frame records (two
// per frame when flag bit 5 is set, the second taken whatever its tag) and
// info records to the end of the data. A file without the magic or shorter
// than 8 bytes gives kCorrupt or kTruncated with no header.
[[nodiscard]] SegmentList ListSegments(std::span<const uint8_t> file);

}  // namespace vellum::tools

#endif  // VELLUM_TOOLS_PACK_SEGMENT_LIST_H_
