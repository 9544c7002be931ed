// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The usage text printed by --help and after usage errors.
#include "cli/usage.h"

#include <string>

namespace vellum::tools {

namespace {

// Assembles the tool's help from one table of command entries, so that the full usage and a single
// command's help show the same words. UsageText joins the header, the entries in table order and
// the tail into a new string; CommandUsage looks one entry up by name and hands out the table's
// own text. The pieces are constant literals, so neither call depends on the other having run.
const char* const kHeader = "usage: vellum <command> [options]\n";

// Both pointers refer to string literals, which live as long as the program, so CommandUsage can
// return a text without copying it. The name is the lookup key; the text carries the command's
// heading line itself.
struct CommandHelp {
  const char* name;
  const char* text;
};

// Raw strings print as they stand, so the indentation and line breaks here are the layout on the
// terminal. Each text ends with a newline, which UsageText counts on for its spacing. Defaults and
// limits are typed in as characters, not taken from constants, so a changed limit has to be
// changed here as well. By the formula in the encode text, quality 57 gives CRF round(43 * 51 /
// 100) = 22.
const CommandHelp kCommands[] = {
    {"info", R"(  vellum info FILE... [--json] [--max-input BYTES]
      Print the image header (size, type, frame count, chroma layout, colour
      range, alpha plane, flags), each frame's delay and whether its records
      are complete in the file, the colour table, the EXIF (with its
      orientation), XMP and ICC profile records and every additional-info
      record, for each FILE. --json prints the same as one JSON object (an
      array of them for several files) with the header's raw fields and a
      "schema" version.
)"},
    {"decode", R"(  vellum decode FILE... -o OUT [--frame N | --all] [--size WxH | --fit N]
                [--premultiplied | --raw FORMAT] [-j N] [--max-input BYTES]
      Decode frame N (default 0) to the PNG file OUT: RGBA when the image has
      an alpha plane, RGB otherwise, with the picture's ICC profile, EXIF
      and XMP as iCCP, eXIf and iTXt chunks. --all decodes every frame in
      order to numbered files: -o f.png writes f-000.png, f-001.png, ...
      --size scales to W x H pixels; --fit scales down to fit inside N x N
      pixels, keeping the aspect ratio (thumbnails).
      --premultiplied writes RGBA premultiplied by alpha. --raw writes the
      decoder's output bytes instead of PNG, in FORMAT: yuv, rgb24, bgr24,
      rgba, bgra or rgba-premultiplied; yuv is planar, Y then U then V
      (I420 at the size rounded up to even for 4:2:0). -o - writes to
      standard output (one frame).
      With several FILEs, or OUT a directory (DIR/, created if missing), each
      FILE is decoded to DIR/NAME.png (DIR/NAME.FORMAT with --raw), -j N at
      a time (default: one per core); a file that fails is reported and the
      others go on, and a summary line ends the run.
)"},
    {"pack", R"(  vellum pack -o OUT --size WxH --frame STREAM[:DELAY] [--frame ...]
              [--alpha STREAM ...] [--animated] [--chroma444] [--full-range]
              [--rgb-planes] [--colors R,G,B;...] [--info TAG:FILE[@FRAME] ...]
      Write a VELLUM file from HEVC Annex-B streams of one picture each, one
      --frame per frame (DELAY: the frame's delay in 1/100 s, animations only) and,
      for an image with an alpha plane, one --alpha per frame (a grey picture
      of the same size). --animated writes an animation (else a still image of
      up to 15 frames); --chroma444 declares 4:4:4 pictures (else 4:2:0, whose
      pictures are W x H rounded up to even); --full-range declares full-range
      YUV; --rgb-planes declares 4:4:4 planes that hold R, G and B in that order; --colors
      sets an animation's colour table; --info adds the bytes of FILE as an
      additional-info record with TAG (decimal or 0x hex) after frame FRAME,
      or right after the image header without @FRAME.
)"},
    {"encode", R"(  vellum encode INPUT... -o OUT [-q N | --crf N | --lossless] [--lossless-alpha]
                [--chroma444] [--rgb-planes] [--full-range] [--delay D] [--strip]
                [--colors R,G,B;...] [--info TAG:FILE[@FRAME] ...] [--max-pixels N]
                [--quiet]
  vellum encode --each INPUT... -o DIR/ [-j N] [options as above]
      Encode a PNG, JPEG, GIF or Y4M file, or several PNG or JPEG pictures of
      one size as the frames of an animation, to the VELLUM file OUT. An
      input with transparency gets an alpha plane; a GIF or Y4M with several
      frames, or several inputs, give an animation of P pictures (all intra
      with an alpha plane) with the input's delays. Delays are in 1/100 s;
      --delay D sets every frame's (default 10 for a list of pictures).
      -q/--quality N: 0 (smallest) to 100 (best), default 57; --crf N gives
      libx265's constant rate factor instead, 0 (best) to 51 (smallest);
      quality q is CRF round((100 - q) * 51 / 100); --preset NAME sets
      libx265's speed preset (default medium, veryslow for --lossless).
      --lossless gives the RGB
      (and alpha) bytes back exactly (R, G and B coded as lossless 4:4:4
      planes; a Y4M's planes as they are); --lossless-alpha codes the alpha
      plane only so. --chroma444 codes 4:4:4 (else 4:2:0, odd sizes padded
      to even); --rgb-planes codes R, G and B as the three 4:4:4 planes;
      --full-range codes YUV in the full range 0 to 255. A picture is stored
      upright (its EXIF orientation applied) and its EXIF, XMP and ICC
      profile are kept as info records (--strip drops them); a block above
      65535 bytes is dropped and named in the report. Pictures above
      --max-pixels N (default 268435456, 16384 x 16384) are refused. An
      animation's colour table is the GIF's global one, or --colors. --info
      as for pack. The written file is decoded before it is kept, and its
      PSNR against the input is reported. --each encodes every INPUT to its
      own DIR/NAME.vlm, -j N at a time (default: one per core). INPUT -
      reads standard input, -o - writes to standard output.
)"},
};

// The literal opens with a line break, so after the last command's closing newline one blank line
// sets the tail apart. CommandUsage does not return this part. The exit statuses are typed by hand
// and have to agree with kExitFailure, kExitUsage and the decoder's result codes.
const char* const kTail = R"(
  vellum --help | --version
  vellum COMMAND --help

Standard input and output: "-" as a FILE or INPUT reads standard input;
-o - writes the data to standard output and everything else the tool or the
decoder library prints to standard error.

Files: an output is written to a temporary file beside it and renamed into
place when complete, so a failed write leaves an existing OUT as it was; an
output that is one of the inputs is refused. An output's extension, when it
has one, names what is written (.png, .vlm; no image extension for --raw).
info and decode read FILEs of up to --max-input BYTES (default 1073741824,
at most 2147483647) and refuse any other kind of file after its first bytes.

Exit status: 0 on success; the decoder's result code (2 ERR_INVALID,
3 ERR_CORRUPT, 4 ERR_UNSUPPORTED, 5 ERR_DECODE, 7 ERR_SHORT_DATA,
8 ERR_CODEC_SETUP) when the decoder reports a failure; 1 for other failures;
64 for usage errors.
)";

}  // namespace

std::string UsageText() {
  std::string text = kHeader;
  for (const CommandHelp& c : kCommands) {
    // The piece before ends in a newline, so this extra one leaves a blank line above the command.
    // The std::string is needed because two character pointers cannot be added.
    text += std::string("\n") + c.text;
  }
  return text + kTail;
}

// Returns a pointer into kCommands, so the caller must not free it and may keep it. The match is
// exact and case-sensitive: "decode" finds its entry, while "Decode", "dec" and an empty name run
// through the table to the null return, which a caller has to test for before printing.
const char* CommandUsage(const std::string& command) {
  for (const CommandHelp& c : kCommands) {
    if (command == c.name) {
      return c.text;
    }
  }
  return nullptr;
}

}  // namespace vellum::tools
