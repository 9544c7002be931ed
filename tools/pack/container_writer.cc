// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The VELLUM file writer: image header, frame records and info records.
#include "pack/container_writer.h"

#include "pack/container_layout.h"

namespace vellum::tools {

namespace {

// Appends the low `bytes` bytes of `value`, least significant first, so the tag 0x0015 written as
// 2 bytes becomes 15 00. Higher bytes are dropped without notice; the size limits in Check keep
// the lengths and counts within their fields.
void PutLe(std::vector<uint8_t>* out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) {
    out->push_back(static_cast<uint8_t>(value >> (8 * i)));
  }
}

void PutFrameRecordHead(std::vector<uint8_t>* out, size_t size, bool with_delay, uint16_t delay) {
  // The fixed size doubles as payloadOffset, since the payload follows the head directly: by the
  // layout 7 bytes, or 9 with a delay. The delay field must therefore be present exactly when the
  // larger size is announced.
  size_t fixed = with_delay ? kFrameWithDelaySize : kFrameFixedSize;
  PutLe(out, kFrameTag, 2);
  PutLe(out, fixed, 1);
  PutLe(out, size, 4);
  if (with_delay) {
    PutLe(out, delay, 2);
  }
}

void PutFrameRecord(std::vector<uint8_t>* out, std::span<const uint8_t> payload, bool with_delay,
                    uint16_t delay) {
  PutFrameRecordHead(out, payload.size(), with_delay, delay);
  out->insert(out->end(), payload.begin(), payload.end());
}

// The length field has 2 bytes, so a body above 65535 bytes would be written whole under a
// truncated length. WriteContainer has such bodies refused first; other callers must keep to the
// limit themselves.
void PutInfoRecord(std::vector<uint8_t>* out, uint16_t tag, std::span<const uint8_t> body) {
  PutLe(out, tag, 2);
  PutLe(out, body.size(), 2);
  out->insert(out->end(), body.begin(), body.end());
}

// Scans the whole list for each place, which keeps records of the same place in list order. A
// record whose place matches no call would simply be left out, which is why Check refuses frames
// that do not exist.
void PutInfoRecords(std::vector<uint8_t>* out, const PackImage& image, int32_t place) {
  for (const PackInfo& info : image.infos) {
    if (info.after_frame == place) {
      PutInfoRecord(out, info.tag, info.body);
    }
  }
}

// Returns false so that a check can store its reason and leave in a single return statement.
bool Fail(std::string* why, std::string text) {
  *why = std::move(text);
  return false;
}

// Validates and measures in one pass, stopping at the first problem. *total is set only on success
// and must count the same bytes that WriteContainer appends, so a change to the layout has to be
// made in both.
bool Check(const PackImage& image, uint64_t* total, std::string* why) {
  if (image.width < 1 || image.width > kMaxDimension || image.height < 1 ||
      image.height > kMaxDimension) {
    return Fail(why, "width and height must be 1 to 65535");
  }
  size_t max_frames = image.animated ? kMaxAnimatedFrames : kMaxStillFrames;
  if (image.frames.empty() || image.frames.size() > max_frames) {
    return Fail(why, image.animated ? "an animated image needs 1 to 65535 frames"
                                    : "a still image needs 1 to 15 frames");
  }
  if (image.rgb_planes && !image.chroma444) {
    return Fail(why, "colour planes (--rgb-planes) need 4:4:4 pictures (--chroma444)");
  }
  if (!image.animated && !image.colors.empty()) {
    return Fail(why, "a colour table needs an animated image");
  }
  if (image.colors.size() > kMaxColors) {
    return Fail(why, "the colour table holds more than 256 entries");
  }
  uint64_t size = sizeof kMagic + 2 + kHeaderFixedSize;
  if (image.animated) {
    size += kAnimationBlockSize + 3 * image.colors.size();
  }
  for (size_t k = 0; k < image.frames.size(); ++k) {
    const PackFrame& f = image.frames[k];
    std::string frame = "frame " + std::to_string(k);
    if (!image.animated && f.delay != 0) {
      return Fail(why, frame + ": a delay needs an animated image");
    }
    if (f.colour.empty() || f.colour.size() > kMaxPayload) {
      return Fail(why, frame + ": the colour stream must hold 1 to 2^31 - 1 bytes");
    }
    // True when the alpha flag and the presence of an alpha stream disagree, in either direction.
    if (image.alpha != !f.alpha.empty()) {
      return Fail(why, frame + (image.alpha ? ": the alpha stream is missing or empty"
                                            : ": an alpha stream needs an image with alpha"));
    }
    if (f.alpha.size() > kMaxPayload) {
      return Fail(why, frame + ": the alpha stream must hold 1 to 2^31 - 1 bytes");
    }
    // Only the colour record of an animation carries the delay; the alpha record below is counted
    // without one, as it is written.
    size += (image.animated ? kFrameWithDelaySize : kFrameFixedSize) + f.colour.size();
    if (image.alpha) {
      size += kFrameFixedSize + f.alpha.size();
    }
    // Testing after each frame keeps the 64-bit sum far from wrapping, whatever the number of
    // frames.
    if (size > kMaxFileSize) {
      return Fail(why, "the file would exceed 2^31 - 1 bytes");
    }
  }
  for (const PackInfo& info : image.infos) {
    if (info.tag == kFrameTag) {
      return Fail(why, "tag 0xFFE0 marks frame records and cannot tag an info record");
    }
    if (info.body.empty() || info.body.size() > kMaxInfoBody) {
      return Fail(why, "an info record body must hold 1 to 65535 bytes");
    }
    // The cast keeps the comparison signed. Against a plain size_t, -1 would convert to a huge
    // value and records meant to follow the header would be refused.
    if (info.after_frame < -1 || info.after_frame >= static_cast<int64_t>(image.frames.size())) {
      return Fail(why, "an info record is placed after frame " + std::to_string(info.after_frame) +
                           ", which does not exist");
    }
    size += kInfoFixedSize + info.body.size();
    if (size > kMaxFileSize) {
      return Fail(why, "the file would exceed 2^31 - 1 bytes");
    }
  }
  *total = size;
  return true;
}

}  // namespace

uint32_t HeaderFlags(const PackImage& image, size_t frame_count) {
  // The count goes in unmasked, so a still image of more than 15 frames would spill into the other
  // flag bits. A still image of 3 frames with alpha gives 3 | kFlagAlpha.
  uint32_t flags = image.animated ? kFlagAnimated : static_cast<uint32_t>(frame_count);
  if (image.alpha) {
    flags |= kFlagAlpha;
  }
  if (image.chroma444) {
    flags |= kFlagChroma444;
  }
  if (image.rgb_planes) {
    flags |= kFlagRgbPlanes;
  }
  if (image.full_range) {
    flags |= kFlagFullRange;
  }
  return flags;
}

std::vector<uint8_t> FileHead(const PackImage& image, size_t frame_count) {
  std::vector<uint8_t> file(std::begin(kMagic), std::end(kMagic));
  PutLe(&file, kHeaderTag, 2);
  PutLe(&file, HeaderFlags(image, frame_count), 3);
  file.insert(file.end(), std::begin(kSync), std::end(kSync));
  PutLe(&file, image.width, 3);
  PutLe(&file, image.height, 3);
  file.push_back(kVersion);
  // An animation leaves the low flag bits at 0 and stores its frame count here in 2 bytes, hence
  // the limit of 65535 frames.
  if (image.animated) {
    PutLe(&file, frame_count, 2);
    PutLe(&file, image.colors.size(), 2);
    for (const auto& rgb : image.colors) {
      file.insert(file.end(), rgb.begin(), rgb.end());
    }
  }
  PutInfoRecords(&file, image, -1);
  return file;
}

std::vector<uint8_t> InfoRecordBytes(uint16_t tag, std::span<const uint8_t> body) {
  std::vector<uint8_t> record;
  PutInfoRecord(&record, tag, body);
  return record;
}

std::vector<uint8_t> FrameRecordHead(size_t size, bool with_delay, uint16_t delay) {
  std::vector<uint8_t> head;
  PutFrameRecordHead(&head, size, with_delay, delay);
  return head;
}

// The file is built in a local vector and moved to *out at the end, so a refusal leaves *out as it
// was.
bool WriteContainer(const PackImage& image, std::vector<uint8_t>* out, std::string* why) {
  uint64_t total = 0;
  if (!Check(image, &total, why)) {
    return false;
  }
  std::vector<uint8_t> file = FileHead(image, image.frames.size());
  // The total covers the head already built, so the appends below need no further reallocation. It
  // is at most 2^31 - 1, which fits a 32-bit size_t.
  file.reserve(static_cast<size_t>(total));
  for (size_t k = 0; k < image.frames.size(); ++k) {
    const PackFrame& f = image.frames[k];
    PutFrameRecord(&file, f.colour, image.animated, f.delay);
    if (image.alpha) {
      PutFrameRecord(&file, f.alpha, false, 0);
    }
    // Runs after both records of the frame, so an info record never separates a colour record from
    // its alpha record.
    PutInfoRecords(&file, image, static_cast<int32_t>(k));
  }
  *out = std::move(file);
  return true;
}

}  // namespace vellum::tools
