// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The bounds-checked segment walk behind ListSegments.
#include "pack/segment_list.h"

#include <cstring>

#include "pack/container_layout.h"

namespace vellum::tools {

namespace {

// Turns a file's bytes into a SegmentList in one forward pass. Run checks the magic, FindHeader
// steps over the segments before the image header, ReadHeader takes the header's fields and sets
// body_offset, and the loop in Run then goes from record to record until the data is used up. A
// step that fails notes the reason and offset in list_ and returns false, so a damaged file still
// yields what was gathered before the damage.
uint32_t GetLe(std::span<const uint8_t> d, size_t pos, int bytes) {
  uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) {
    value = (value << 8) | d[pos + static_cast<size_t>(i)];
  }
  return value;
}

// Walk state; every read is preceded by a check of what is left at `pos`,
// by subtraction from the size once pos <= size holds.
class Walker {
 public:
  explicit Walker(std::span<const uint8_t> d) : d_(d) {}

  SegmentList Run();

 private:
  // need is 64 bits wide so that a sum of file fields arrives whole: an offset of 255 plus a size
  // of 4294967295 would wrap to 254 in 32 bits and could pass.
  bool Has(size_t pos, uint64_t need) const { return pos <= d_.size() && need <= d_.size() - pos; }
  bool Stop(ListEnd end, size_t at, std::string problem) {
    list_.end = end;
    list_.end_offset = at;
    list_.problem = std::move(problem);
    return false;
  }
  bool Short(size_t at, const char* what) {
    return Stop(ListEnd::kTruncated, at, std::string("the data ends inside ") + what);
  }
  bool FindHeader(size_t* pos);
  bool ReadHeader(size_t pos);
  bool ReadFrameRecord(size_t pos, ListedRecord* record, const char* what);
  // The cap bounds memory while the total goes on counting, so info_total above infos.size() tells
  // the caller that the list is cut.
  void AddInfo(const ListedInfo& info) {
    if (list_.infos.size() < kMaxListedInfos) {
      list_.infos.push_back(info);
    }
    ++list_.info_total;
  }

  std::span<const uint8_t> d_;
  SegmentList list_;
};

bool Walker::FindHeader(size_t* pos) {
  size_t p = sizeof kMagic;
  for (;;) {
    if (!Has(p, 2)) {
      return Stop(ListEnd::kNoHeader, p, "no image header before the end of the data");
    }
    uint32_t tag = GetLe(d_, p, 2);
    if (tag == kHeaderTag) {
      *pos = p;
      return true;
    }
    uint64_t length = 0;
    if (tag == kFrameTag) {
      if (!Has(p, kFrameFixedSize)) {
        return Short(p, "a frame record before the image header");
      }
      length = uint64_t{d_[p + 2]} + GetLe(d_, p + 3, 4);
      // A length of 0 would leave p where it is and the loop would never end. The length runs from
      // the tag: offset 7 and payload 100 move p by 107.
      if (length < kFrameFixedSize) {
        return Stop(ListEnd::kCorrupt, p, "a frame record before the image header is too short");
      }
    } else {
      if (!Has(p, 4)) {
        return Short(p, "a segment before the image header");
      }
      // This length counts from the tag, unlike the one in Run: a value of 10 moves p by 10 here,
      // but by kInfoFixedSize + 10 there.
      length = GetLe(d_, p + 2, 2);
      if (length <= 2) {
        return Stop(ListEnd::kCorrupt, p, "a segment before the image header has length 2 or less");
      }
      // Listed before its end is checked, so a segment cut short here is still in infos; Run lists
      // an info record only once it is whole.
      AddInfo(ListedInfo{static_cast<uint16_t>(tag), p, static_cast<uint32_t>(length), true});
    }
    if (!Has(p, length)) {
      return Short(p, "a segment before the image header");
    }
    p += static_cast<size_t>(length);
  }
}

bool Walker::ReadHeader(size_t pos) {
  // Field positions below count from the byte after the tag, while errors and h.offset give the
  // tag itself.
  size_t rec = pos + 2;
  if (!Has(rec, kHeaderFixedSize)) {
    return Short(pos, "the image header");
  }
  if (std::memcmp(&d_[rec + 3], kSync, sizeof kSync) != 0) {
    return Stop(ListEnd::kCorrupt, pos, "the image header's sync bytes are wrong");
  }
  if (d_[rec + 12] != kVersion) {
    return Stop(ListEnd::kCorrupt, pos, "the image header's version is not 1");
  }
  ListedHeader& h = list_.header;
  h.offset = pos;
  h.flags = GetLe(d_, rec, 3);
  h.width = GetLe(d_, rec + 6, 3);
  h.height = GetLe(d_, rec + 9, 3);
  size_t length = kHeaderFixedSize;
  // Without this flag there is neither an animation block nor a colour table, and frame_count
  // keeps its default of 1. With it, each colour adds 3 bytes, so 256 colours lengthen the record
  // by 768.
  if ((h.flags & kFlagAnimated) != 0) {
    if (!Has(rec, kHeaderFixedSize + kAnimationBlockSize)) {
      return Short(pos, "the image header");
    }
    h.frame_count = GetLe(d_, rec + 13, 2);
    h.color_count = GetLe(d_, rec + 15, 2);
    length += kAnimationBlockSize + 3 * size_t{h.color_count};
  }
  // The header's facts are known from here on, even if its colour table
  // runs past the data.
  h.body_offset = rec + length;
  list_.has_header = true;
  if (!Has(rec, length)) {
    return Short(pos, "the image header's colour table");
  }
  return true;
}

// Serves both records of a frame, with what naming the record in messages. The tag is left to the
// caller. On true the whole payload lies inside the data, so Run can add offset and size to pos
// without another check.
bool Walker::ReadFrameRecord(size_t pos, ListedRecord* record, const char* what) {
  if (!Has(pos, kFrameFixedSize)) {
    return Short(pos, what);
  }
  record->offset = pos;
  record->payload_offset = d_[pos + 2];
  record->payload_size = GetLe(d_, pos + 3, 4);
  if (record->payload_size == 0 || record->payload_size > kMaxPayload) {
    return Stop(ListEnd::kCorrupt, pos,
                std::string(what) + " has a payload size of 0 or from 2^31 bytes");
  }
  if (record->payload_offset < kFrameFixedSize) {
    return Stop(ListEnd::kCorrupt, pos, std::string(what) + " has a payload offset below 7");
  }
  if (!Has(pos, uint64_t{record->payload_offset} + record->payload_size)) {
    return Short(pos, what);
  }
  return true;
}

// Moves list_ out on each return, so a Walker is good for one run.
SegmentList Walker::Run() {
  if (d_.size() < sizeof kMagic) {
    Short(0, "the magic");
    return std::move(list_);
  }
  if (std::memcmp(d_.data(), kMagic, sizeof kMagic) != 0) {
    Stop(ListEnd::kCorrupt, 0, "the file does not begin with \"VELLUM\"");
    return std::move(list_);
  }
  size_t pos = 0;
  if (!FindHeader(&pos) || !ReadHeader(pos)) {
    return std::move(list_);
  }
  const ListedHeader& h = list_.header;
  bool animated = (h.flags & kFlagAnimated) != 0;
  bool alpha = (h.flags & kFlagAlpha) != 0;
  pos = h.body_offset;
  while (pos < d_.size()) {
    if (!Has(pos, 2)) {
      Short(pos, "a segment's tag");
      break;
    }
    uint32_t tag = GetLe(d_, pos, 2);
    // Whatever lacks the frame tag is taken as an info record here, even a second header tag.
    if (tag != kFrameTag) {
      if (!Has(pos, kInfoFixedSize)) {
        Short(pos, "an info record");
        break;
      }
      uint32_t length = GetLe(d_, pos + 2, 2);
      if (length == 0) {
        Stop(ListEnd::kCorrupt, pos, "an info record has length 0");
        break;
      }
      if (!Has(pos, kInfoFixedSize + length)) {
        Short(pos, "an info record");
        break;
      }
      AddInfo(ListedInfo{static_cast<uint16_t>(tag), pos, length, false});
      pos += kInfoFixedSize + length;
      continue;
    }
    ListedFrame frame;
    if (!ReadFrameRecord(pos, &frame.colour, "a frame record")) {
      break;
    }
    if (animated) {
      // The delay sits between the fixed fields and the payload, so the payload offset must leave
      // room for it.
      if (frame.colour.payload_offset < kFrameWithDelaySize) {
        Stop(ListEnd::kCorrupt, pos, "a frame record of an animation has no room for its delay");
        break;
      }
      frame.delay = static_cast<uint16_t>(GetLe(d_, pos + 7, 2));
    }
    // A record at 100 with payload offset 9 and size 50 ends at 159, where the alpha record or the
    // next segment has to start.
    pos += frame.colour.payload_offset + frame.colour.payload_size;
    if (alpha) {
      // Leaving here drops the colour record too: a frame is listed and counted only when both its
      // records are whole.
      if (!ReadFrameRecord(pos, &frame.alpha, "an alpha-plane record")) {
        break;
      }
      pos += frame.alpha.payload_offset + frame.alpha.payload_size;
    }
    if (list_.frames.size() < kMaxListedFrames) {
      list_.frames.push_back(frame);
    }
    ++list_.frame_total;
  }
  // Still kComplete means that no Stop was called and the loop ended with pos at the size of the
  // data.
  if (list_.end == ListEnd::kComplete) {
    list_.end_offset = pos;
  }
  return std::move(list_);
}

}  // namespace

// The result holds offsets, not pointers, so it outlives the file's bytes but needs the same bytes
// to reach a payload.
SegmentList ListSegments(std::span<const uint8_t> file) {
  return Walker(file).Run();
}

}  // namespace vellum::tools
