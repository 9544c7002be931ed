// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Gathering of the info report through the decoder's inspection exports.
#include "cli/image_report.h"

#include "cli/decoder_handle.h"
#include "cli/metadata_records.h"
#include "cli/result_text.h"
#include "metadata/exif_orientation.h"
#include "pack/container_layout.h"

namespace vellum::tools {

const char* ImageTypeName(int32_t image_type) {
  switch (image_type) {
    case 0:
      return "still";
    case 1:
      return "still with alpha plane";
    case 3:
      return "animated";
    case 4:
      return "animated with alpha plane";
    default:
      return "unknown";
  }
}

namespace {

std::string PrintableText(std::span<const uint8_t> file, const ListedInfo& info) {
  // Before the image header a record's length counts its 4 bytes of tag and length.
  size_t start = info.offset + 4;
  size_t length = !info.before_header ? info.length : info.length >= 4 ? info.length - 4 : 0;
  if (start > file.size() || length > file.size() - start || length == 0) {
    return "";
  }
  std::string text;
  for (size_t i = 0; i < length; ++i) {
    uint8_t c = file[start + i];
    bool trailing_newline = c == '\n' && i + 1 == length;
    if ((c < 0x20 || c > 0x7E) && !trailing_newline) {
      return "";
    }
    if (i < kInfoTextBytes && !trailing_newline) {
      text += static_cast<char>(c);
    }
  }
  if (length > kInfoTextBytes) {
    text += "...";
  }
  return text;
}

}  // namespace

int32_t GatherReport(const std::string& name, std::span<const uint8_t> file, ImageReport* report) {
  ImageReport r;
  r.file = name;
  r.file_size = file.size();
  const auto* data = file.data();
  auto size = static_cast<int32_t>(file.size());
  int32_t result = vellumParseHeader(data, size, &r.header);
  if (result != VELLUM_OK) {
    return result;
  }
  DecoderHandle decoder(vellumDecCreate(data, size));
  if (!decoder) {
    report->header = r.header;  // for the failure line
    return kCodecSetupFailed;
  }
  r.segments = ListSegments(file);
  if (r.segments.has_header) {
    uint32_t flags = r.segments.header.flags;
    r.flags = flags;
    r.chroma444 = (flags & kFlagChroma444) != 0;
    r.rgb_planes = (flags & kFlagRgbPlanes) != 0;
    r.full_range = (flags & kFlagFullRange) != 0;
  }
  r.animated = r.header.imageType == 3 || r.header.imageType == 4;
  r.alpha = r.header.imageType == 1 || r.header.imageType == 4;
  r.requestable_frames = r.animated ? r.header.frameCount : r.header.flagsLow;

  // A frame is complete when every record up to and including it is, so the
  // complete frames are a prefix: find its length with O(log n) calls of
  // vellumCanDecode rather than one call, each a walk from the first frame,
  // per frame.
  int32_t lo = 0;
  int32_t hi = r.requestable_frames;
  while (lo < hi) {
    int32_t mid = lo + (hi - lo) / 2;
    if (vellumCanDecode(decoder.get(), data, size, mid) == VELLUM_OK) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  r.complete_frames = lo;
  if (lo < r.requestable_frames) {
    r.incomplete_result = vellumCanDecode(decoder.get(), data, size, lo);
  }

  int32_t listed =
      r.requestable_frames < kMaxReportedFrames ? r.requestable_frames : kMaxReportedFrames;
  // Each delay query walks from the first frame; once one fails, every later
  // one meets the same record and fails too, so they are not asked. A header
  // that claims frames the data lacks then costs one walk, not one per frame.
  bool delays_readable = r.animated;
  for (int32_t k = 0; k < listed; ++k) {
    FrameReport f;
    f.index = k;
    f.complete = k < r.complete_frames;
    if (delays_readable) {
      int32_t delay = -1;
      if (vellumGetDelayTime(decoder.get(), data, size, k, &delay) == VELLUM_OK) {
        f.delay = delay;
      } else {
        delays_readable = false;
      }
    }
    if (static_cast<size_t>(k) < r.segments.frames.size()) {
      f.colour_bytes = r.segments.frames[static_cast<size_t>(k)].colour.payload_size;
      f.alpha_bytes = r.segments.frames[static_cast<size_t>(k)].alpha.payload_size;
    }
    r.frames.push_back(f);
  }

  if (r.animated) {
    ColorMap* map = nullptr;
    r.color_result = vellumGetColorMap(decoder.get(), data, size, &map);
    if (r.color_result == VELLUM_OK && map != nullptr) {
      r.color_count = map->colorCount;
      if (map->colors != nullptr) {
        for (int32_t i = 0; i < map->colorCount; ++i) {
          const uint8_t* c = map->colors + 3 * static_cast<size_t>(i);
          r.colors.push_back({c[0], c[1], c[2]});
        }
      }
    }
  }
  for (const ListedInfo& info : r.segments.infos) {
    r.info_texts.push_back(PrintableText(file, info));
  }
  PictureMetadata metadata = FindMetadata(decoder.get(), file);
  r.metadata.exif_bytes = metadata.exif.size();
  r.metadata.exif_orientation = vellum_exif_orientation(metadata.exif.data(), metadata.exif.size());
  r.metadata.xmp_bytes = metadata.xmp.size();
  r.metadata.icc_bytes = metadata.icc.size();
  *report = std::move(r);
  return VELLUM_OK;
}

}  // namespace vellum::tools
