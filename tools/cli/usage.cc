// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The usage text printed by --help and after usage errors.
#include "cli/usage.h"

namespace vellum::tools {

const char* UsageText() {
  return R"(usage: vellum <command> [options]

  vellum info FILE [--json]
      Print the image header (size, type, frame count, chroma layout, colour
      range, alpha plane, flags), each frame's delay and whether its records
      are complete in the file, the colour table and every additional-info
      record. --json prints the same as one JSON object.

  vellum decode FILE -o OUT [--frame N | --all] [--size WxH | --fit N]
                [--premultiplied | --raw FORMAT]
      Decode frame N (default 0) to the PNG file OUT: RGBA when the image has
      an alpha plane, RGB otherwise. --all decodes every frame in order to
      numbered files: -o f.png writes f-000.png, f-001.png, ... --size scales
      to W x H pixels; --fit scales down to fit inside N x N pixels, keeping
      the aspect ratio (thumbnails).
      --premultiplied writes RGBA premultiplied by alpha. --raw writes the
      decoder's output bytes instead of PNG, in FORMAT: yuv, rgb24, bgr24,
      rgba, bgra or rgba-premultiplied.

  vellum pack -o OUT --size WxH --frame STREAM[:DELAY] [--frame ...]
              [--alpha STREAM ...] [--animated] [--chroma444] [--full-range]
              [--rgb-planes] [--colors R,G,B;...] [--info TAG:FILE[@FRAME] ...]
      Write a VELLUM file from HEVC Annex-B streams of one picture each, one
      --frame per frame (DELAY: the frame's delay value, animations only) and,
      for an image with an alpha plane, one --alpha per frame (a grey picture
      of the same size). --animated writes an animation (else a still image of
      up to 15 frames); --chroma444 declares 4:4:4 pictures (else 4:2:0, whose
      pictures are W x H rounded up to even); --full-range declares full-range
      YUV; --rgb-planes declares 4:4:4 planes that hold R, G and B; --colors
      sets an animation's colour table; --info adds the bytes of FILE as an
      additional-info record with TAG (decimal or 0x hex) after frame FRAME,
      or right after the image header without @FRAME.

  vellum --help | --version

Exit status: 0 on success; the decoder's result code (2 ERR_INVALID,
3 ERR_CORRUPT, 4 ERR_UNSUPPORTED, 5 ERR_DECODE, 7 ERR_SHORT_DATA,
8 ERR_CODEC_SETUP) when the decoder reports a failure; 1 for other failures;
64 for usage errors.
)";
}

}  // namespace vellum::tools
