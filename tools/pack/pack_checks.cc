// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Stream checks of `vellum pack`: picture count, SPS facts, self-containment.
#include "pack/pack_checks.h"

#include "pack/hevc_stream.h"

namespace vellum::tools {

namespace {

std::string SizeText(uint32_t w, uint32_t h) {
  return std::to_string(w) + "x" + std::to_string(h);
}

// The default stands for 3, as ParseSps lets no higher value through.
const char* ChromaName(uint32_t idc) {
  switch (idc) {
    case 0:
      return "monochrome";
    case 1:
      return "4:2:0";
    case 2:
      return "4:2:2";
    default:
      return "4:4:4";
  }
}

// Compares one SPS with the image header and reports the first mismatch only. *what is written
// only on failure.
bool CheckSps(const SpsFacts& sps, const PackImage& image, std::string* what) {
  uint32_t want_idc = image.chroma444 ? 3 : 1;
  if (sps.chroma_format_idc != want_idc) {
    *what = std::string("pictures are ") + ChromaName(sps.chroma_format_idc) + ", the image is " +
            ChromaName(want_idc) + (image.chroma444 ? "" : " (--chroma444 selects 4:4:4)");
    return false;
  }
  if (sps.separate_colour_planes) {
    *what =
        "codes its colour planes separately (separate_colour_plane_flag), which the decoder "
        "does not take";
    return false;
  }
  // Equal depths are reported once, as in "10-bit"; unequal ones as "8-bit luma and 10-bit
  // chroma".
  if (sps.bit_depth_luma != 8 || sps.bit_depth_chroma != 8) {
    const std::string luma = std::to_string(sps.bit_depth_luma) + "-bit";
    const std::string depth =
        sps.bit_depth_luma == sps.bit_depth_chroma
            ? luma
            : luma + " luma and " + std::to_string(sps.bit_depth_chroma) + "-bit chroma";
    *what = "pictures are " + depth + ", the decoder takes 8-bit";
    return false;
  }
  // The visible size is compared, not the coded one, because encoders pad pictures to whole coding
  // blocks and crop the padding with the conformance window.
  PictureSize want = ExpectedPictureSize(image.width, image.height, image.chroma444);
  if (sps.visible_width != want.width || sps.visible_height != want.height) {
    *what = "pictures are " + SizeText(sps.visible_width, sps.visible_height) + ", --size " +
            SizeText(image.width, image.height) + " needs " + SizeText(want.width, want.height);
    // The hint appears only when rounding changed the size, as for a 321x241 image, whose 4:2:0
    // pictures must be 322x242.
    if (!image.chroma444 && (want.width != image.width || want.height != image.height)) {
      *what += " (4:2:0 pictures have even sizes)";
    }
    return false;
  }
  if (sps.max_num_reorder_pics != 0) {
    *what = "reorders pictures (sps_max_num_reorder_pics " +
            std::to_string(sps.max_num_reorder_pics) +
            "); each record's picture must come out at once: encode without B-frames";
    return false;
  }
  return true;
}

bool CheckRecord(std::span<const uint8_t> stream, const PackImage& image, bool self_contained,
                 std::string* what) {
  StreamSummary s;
  std::string why;
  // The reasons from SummarizeStream start with a verb, such as "holds no picture", so they need
  // the subject put in front.
  if (!SummarizeStream(stream, &s, &why)) {
    *what = "the stream " + why;
    return false;
  }
  // Zero is possible too, when there are slice segments but none starts a picture.
  if (s.pictures != 1) {
    *what = "the stream holds " + std::to_string(s.pictures) +
            " pictures; a frame needs exactly one (split streams into one file per picture)";
    return false;
  }
  if (s.has_other_layers) {
    *what = "the stream holds NAL units of layers above 0, which the decoder ignores";
    return false;
  }
  // The list may be empty: a record that need not be self-contained can rely on parameter sets
  // sent earlier, and then nothing is compared here.
  for (const SpsFacts& sps : s.sps) {
    if (!CheckSps(sps, image, what)) {
      return false;
    }
  }
  // Skipped for later frames of an image without alpha, which may refer to earlier pictures and
  // parameter sets.
  if (self_contained) {
    const char* reason = image.alpha ? "; with an alpha plane every record needs them, as colour "
                                       "and alpha pictures take turns in one decoder"
                                     : "; the first frame needs them";
    if (!s.parameter_sets_first) {
      *what = std::string(
                  "the stream lacks its parameter sets (VPS, SPS and PPS before the "
                  "picture)") +
              reason;
      return false;
    }
    if (!s.all_pictures_irap) {
      *what = std::string("the picture is not an intra (IRAP) picture") + reason;
      return false;
    }
  }
  return true;
}

}  // namespace

PictureSize ExpectedPictureSize(uint32_t width, uint32_t height, bool chroma444) {
  if (chroma444) {
    return {width, height};
  }
  // Adds 1 to an odd side and 0 to an even one, so 321x240 becomes 322x240.
  return {width + (width & 1u), height + (height & 1u)};
}

// Stops at the first bad record, taking each frame's colour stream before its alpha stream, which
// is file order. On success *problem is left untouched.
bool CheckStreams(const PackImage& image, StreamProblem* problem) {
  for (size_t k = 0; k < image.frames.size(); ++k) {
    const PackFrame& f = image.frames[k];
    bool self_contained = k == 0 || image.alpha;
    if (!CheckRecord(f.colour, image, self_contained, &problem->what)) {
      problem->frame = k;
      problem->alpha = false;
      return false;
    }
    // The alpha stream is held to the same size, chroma layout and bit depth as the colour stream,
    // since one header describes both.
    if (image.alpha && !CheckRecord(f.alpha, image, true, &problem->what)) {
      problem->frame = k;
      problem->alpha = true;
      return false;
    }
  }
  return true;
}

}  // namespace vellum::tools
