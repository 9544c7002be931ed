// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Formatting of the info report as text and as one JSON object.
#include "cli/info_output.h"

#include <cstdarg>
#include <cstdio>

#include "cli/json_writer.h"
#include "cli/metadata_records.h"
#include "cli/result_text.h"

namespace vellum::tools {

namespace {

// Turns a filled ImageReport into printable output, either an indented text block for people or
// one JSON object for programs. Both formatters only read the report, keep nothing between calls,
// and return a string that ends in a newline. The text grows by appending short printf-style
// pieces to one string, while the JSON goes through a writer in document order. Both pair each
// listed info record with the entry of info_texts at the same index, so the two lists must have
// equal length and order.
constexpr size_t kColorsInText = 8;

// Version of the --json layout: raised when a key changes meaning or goes.
// 2: "colourBytes" became "colorBytes"; "exif", "xmp", "iccProfile" and the
// records' "name" were added.
constexpr int kInfoJsonSchema = 2;

// The attribute sits on a separate declaration because GCC rejects it in this place on a
// definition; it lets the compiler check the arguments against the format string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  // vsnprintf cuts a longer result to 511 characters and still terminates it, so text of unknown
  // length is better appended to the output directly.
  char buf[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  return buf;
}

const char* SegmentStatus(ListEnd end) {
  switch (end) {
    case ListEnd::kComplete:
      return "complete";
    case ListEnd::kTruncated:
      return "truncated";
    case ListEnd::kCorrupt:
      return "corrupt";
    // A new ListEnd value without its own case would also be printed as this.
    default:
      return "no header";
  }
}

std::string ChromaText(const ImageReport& r) {
  // Without flags chroma444 keeps its default of false, which would otherwise be shown as 4:2:0.
  if (!r.flags) {
    return "unknown";
  }
  return r.chroma444 ? "4:4:4" : "4:2:0";
}

}  // namespace

std::string InfoText(const ImageReport& r) {
  const HeaderInfo& h = r.header;
  // The name goes in whole: Format's buffer would cut a long one.
  std::string out = r.file + Format(": %llu bytes\n", static_cast<unsigned long long>(r.file_size));
  out += Format("  size:          %d x %d\n", h.width, h.height);
  out += Format("  image type:    %s\n", ImageTypeName(h.imageType));
  out += Format("  frames:        %d", r.requestable_frames);
  // Equal counts include 0 and 0, so the empty case is told apart before claiming that all frames
  // are complete.
  if (r.complete_frames == r.requestable_frames) {
    out += r.requestable_frames == 0 ? ", none can be requested\n" : ", all complete\n";
  } else if (r.incomplete_result == VELLUM_ERR_SHORT_DATA) {
    out += Format(", %d complete (the file is partly received)\n", r.complete_frames);
  } else {
    // Complete frames form a prefix, so their count is also the zero-based index of the first
    // incomplete one: with 3 of 5 complete, frames 0 to 2 are fine and the result belongs to frame
    // 3.
    out += Format(", %d complete (frame %d: %s)\n", r.complete_frames, r.complete_frames,
                  ResultText(r.incomplete_result).c_str());
  }
  out += Format("  chroma:        %s\n", ChromaText(r).c_str());
  out += Format("  colour range:  %s\n", !r.flags ? "unknown" : r.full_range ? "full" : "limited");
  out += Format("  colour planes: %s\n", !r.flags       ? "unknown"
                                         : r.rgb_planes ? "R, G, B (no YUV conversion)"
                                                        : "YUV");
  out += Format("  alpha plane:   %s\n", r.alpha ? "yes" : "no");
  if (!r.frames.empty()) {
    out += r.animated ? "  frame  delay  complete  bytes\n" : "  frame  complete  bytes\n";
    for (const FrameReport& f : r.frames) {
      // A size of 0 means the listing had no payload for this frame, hence the dash.
      std::string bytes = f.colour_bytes == 0 ? "-" : std::to_string(f.colour_bytes);
      if (r.alpha && f.alpha_bytes != 0) {
        bytes += " + " + std::to_string(f.alpha_bytes) + " alpha";
      }
      if (r.animated) {
        // The delay is absent from the first failed query onwards, so later rows show a dash too.
        std::string delay = f.delay ? std::to_string(*f.delay) : "-";
        out += Format("  %5d  %5s  %-8s  %s\n", f.index, delay.c_str(), f.complete ? "yes" : "no",
                      bytes.c_str());
      } else {
        out += Format("  %5d  %-8s  %s\n", f.index, f.complete ? "yes" : "no", bytes.c_str());
      }
    }
    // The frame list is capped at kMaxReportedFrames: 1200 requestable frames give 1000 rows and
    // "... 200 more frames".
    if (static_cast<int32_t>(r.frames.size()) < r.requestable_frames) {
      out += Format("  ... %d more frames\n",
                    r.requestable_frames - static_cast<int32_t>(r.frames.size()));
    }
  }
  if (r.animated) {
    if (r.color_result != VELLUM_OK) {
      out += Format("  colour table:  unreadable: %s\n", ResultText(r.color_result).c_str());
    } else {
      // The count comes from the colour map itself, so it can be non-zero with no triples after it
      // when the map carried no colour data.
      out += Format("  colour table:  %d entries", r.color_count);
      for (size_t i = 0; i < r.colors.size() && i < kColorsInText; ++i) {
        const auto& c = r.colors[i];
        // Only the first triple is preceded by a colon, giving "2 entries: (0,0,0) (255,255,255)".
        out += Format("%s (%d,%d,%d)", i == 0 ? ":" : "", c[0], c[1], c[2]);
      }
      out += r.colors.size() > kColorsInText ? " ...\n" : "\n";
    }
  }
  const MetadataReport& m = r.metadata;
  if (m.exif_bytes != 0) {
    out += Format("  exif:          %zu bytes", m.exif_bytes);
    out += m.exif_orientation != 0 ? Format(", orientation %d\n", m.exif_orientation)
                                   : ", no orientation\n";
  }
  if (m.xmp_bytes != 0) {
    out += Format("  xmp:           %zu bytes\n", m.xmp_bytes);
  }
  if (m.icc_bytes != 0) {
    out += Format("  icc profile:   %zu bytes\n", m.icc_bytes);
  }
  const SegmentList& s = r.segments;
  out += Format("  info records:  %zu\n", s.info_total);
  for (size_t i = 0; i < s.infos.size(); ++i) {
    const ListedInfo& info = s.infos[i];
    const char* name = MetadataName(info.tag);
    // The name is null for a tag that has none, and passing null to %s is undefined, so each use
    // is guarded.
    out += Format("    tag 0x%04x%s%s%s at offset %zu, %u bytes%s", info.tag, name ? " (" : "",
                  name ? name : "", name ? ")" : "", info.offset, info.length,
                  info.before_header ? " (before the image header)" : "");
    // Appended outside Format, so its buffer cannot cut the text or the closing quote.
    out += r.info_texts[i].empty() ? "\n" : ": \"" + r.info_texts[i] + "\"\n";
  }
  if (s.info_total > s.infos.size()) {
    out += Format("    ... %zu more\n", s.info_total - s.infos.size());
  }
  if (s.end != ListEnd::kComplete) {
    out += Format("  segments:      %s at offset %zu: %s\n", SegmentStatus(s.end), s.end_offset,
                  s.problem.c_str());
  }
  return out;
}

std::string InfoJson(const ImageReport& r) {
  const HeaderInfo& h = r.header;
  JsonWriter j;
  j.BeginObject();
  j.Key("schema").Int(kInfoJsonSchema);
  j.Key("file").String(r.file);
  j.Key("fileSize").Int(static_cast<int64_t>(r.file_size));
  j.Key("width").Int(h.width);
  j.Key("height").Int(h.height);
  j.Key("imageType").Int(h.imageType);
  j.Key("imageTypeName").String(ImageTypeName(h.imageType));
  j.Key("animated").Bool(r.animated);
  j.Key("alpha").Bool(r.alpha);
  j.Key("frameCount").Int(h.frameCount);
  j.Key("flagsLow").Int(h.flagsLow);
  j.Key("flagBit4").Int(h.flagBit4);
  // These keys are left out when no header record was listed, so a reader can tell unknown from
  // false.
  if (r.flags) {
    j.Key("flags").Int(*r.flags);
    j.Key("chroma").String(ChromaText(r));
    j.Key("fullRange").Bool(r.full_range);
    j.Key("rgbPlanes").Bool(r.rgb_planes);
  }
  j.Key("requestableFrames").Int(r.requestable_frames);
  j.Key("completeFrames").Int(r.complete_frames);
  // True only when the first incomplete frame lacks data; after any other error it stays false and
  // incompleteResult names the cause.
  j.Key("partial").Bool(r.complete_frames < r.requestable_frames &&
                        r.incomplete_result == VELLUM_ERR_SHORT_DATA);
  j.Key("incompleteResult").String(ResultName(r.incomplete_result));
  j.Key("frames").BeginArray();
  for (const FrameReport& f : r.frames) {
    j.BeginObject();
    j.Key("index").Int(f.index);
    j.Key("complete").Bool(f.complete);
    if (f.delay) {
      j.Key("delay").Int(*f.delay);
    }
    // Unlike the text form's dash, an unlisted payload appears here as 0.
    j.Key("colorBytes").Int(f.colour_bytes);
    if (r.alpha) {
      j.Key("alphaBytes").Int(f.alpha_bytes);
    }
    j.EndObject();
  }
  j.EndArray();
  if (r.animated) {
    // Written on failure too; colorCount is then 0 and the array empty.
    j.Key("colorResult").String(ResultName(r.color_result));
    j.Key("colorCount").Int(r.color_count);
    j.Key("colors").BeginArray();
    for (const auto& c : r.colors) {
      j.IntRow({c[0], c[1], c[2]});
    }
    j.EndArray();
  }
  const MetadataReport& m = r.metadata;
  if (m.exif_bytes != 0) {
    j.Key("exif").BeginObject();
    j.Key("bytes").Int(static_cast<int64_t>(m.exif_bytes));
    if (m.exif_orientation != 0) {
      j.Key("orientation").Int(m.exif_orientation);
    }
    j.EndObject();
  }
  if (m.xmp_bytes != 0) {
    j.Key("xmp").BeginObject();
    j.Key("bytes").Int(static_cast<int64_t>(m.xmp_bytes));
    j.EndObject();
  }
  if (m.icc_bytes != 0) {
    j.Key("iccProfile").BeginObject();
    j.Key("bytes").Int(static_cast<int64_t>(m.icc_bytes));
    j.EndObject();
  }
  const SegmentList& s = r.segments;
  j.Key("infoRecords").BeginArray();
  for (size_t i = 0; i < s.infos.size(); ++i) {
    const ListedInfo& info = s.infos[i];
    j.BeginObject();
    j.Key("tag").Int(info.tag);
    if (const char* name = MetadataName(info.tag)) {
      j.Key("name").String(name);
    }
    j.Key("offset").Int(static_cast<int64_t>(info.offset));
    j.Key("length").Int(info.length);
    j.Key("beforeHeader").Bool(info.before_header);
    if (!r.info_texts[i].empty()) {
      j.Key("text").String(r.info_texts[i]);
    }
    j.EndObject();
  }
  j.EndArray();
  // May exceed the length of infoRecords, which holds only the listed records.
  j.Key("infoRecordCount").Int(static_cast<int64_t>(s.info_total));
  // Present even for a complete listing, where the text form prints no segments line.
  j.Key("segments").BeginObject();
  j.Key("status").String(SegmentStatus(s.end));
  j.Key("endOffset").Int(static_cast<int64_t>(s.end_offset));
  j.Key("problem").String(s.problem);
  j.EndObject();
  j.EndObject();
  // RunInfo removes this final newline when it places several objects in one array, so the string
  // must keep ending in exactly one.
  return j.text() + "\n";
}

}  // namespace vellum::tools
