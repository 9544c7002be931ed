// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Command-line parsing of the vellum tool into one record per command.
#ifndef VELLUM_TOOLS_CLI_ARGS_H_
#define VELLUM_TOOLS_CLI_ARGS_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vellum::tools {

struct Size2 {
  uint32_t width = 0;
  uint32_t height = 0;
};

struct InfoArgs {
  std::vector<std::string> files;
  bool json = false;
  size_t max_input = 0;  // bytes; set to kDefaultMaxInputBytes by the parser
};

struct DecodeArgs {
  std::vector<std::string> files;  // several: each to its own file in the output directory
  std::string output;              // a file, "-", or a directory
  unsigned jobs = 0;               // inputs decoded at the same time; 0: one per core
  size_t max_input = 0;            // bytes of one input; set to kDefaultMaxInputBytes by the parser
  int32_t frame = 0;
  bool all = false;
  std::optional<Size2> size;
  std::optional<uint32_t> fit;  // scale to fit inside fit x fit, keeping the aspect ratio
  bool premultiplied = false;
  std::optional<int32_t> raw_format;  // a VELLUM_OUT_* value
};

struct FrameArg {
  std::string stream;
  uint16_t delay = 0;
  bool has_delay = false;
};

struct InfoArg {
  uint16_t tag = 0;
  std::string file;
  int32_t after_frame = -1;  // -1: right after the image header
};

struct PackArgs {
  std::string output;
  Size2 size;
  std::vector<FrameArg> frames;
  std::vector<std::string> alpha;
  bool animated = false;
  bool chroma444 = false;
  bool full_range = false;
  bool rgb_planes = false;
  std::vector<std::array<uint8_t, 3>> colors;
  std::vector<InfoArg> infos;
};

struct EncodeArgs {
  std::vector<std::string> inputs;  // "-" reads standard input
  std::string output;               // a file, "-", or with --each a directory
  std::optional<int> quality;       // 0 (worst) to 100 (best)
  std::optional<int> crf;           // libx265's constant rate factor, 0 (best) to 51
  std::string preset;               // libx265's speed preset; empty: the encoder's choice
  bool lossless = false;
  bool lossless_alpha = false;
  bool chroma444 = false;
  bool rgb_planes = false;
  bool full_range = false;
  std::optional<uint16_t> delay;                              // 1/100 s, for every frame
  std::optional<std::vector<std::array<uint8_t, 3>>> colors;  // replaces a GIF's table
  std::vector<InfoArg> infos;
  bool quiet = false;
  bool strip = false;            // no EXIF, XMP or ICC records
  bool each = false;             // every input to its own file in the output directory
  unsigned jobs = 0;             // with --each, inputs encoded at the same time; 0: one per core
  uint64_t max_pixels = 0;       // the largest picture read; 0: the encoder's default
};

enum class Command { kHelp, kVersion, kInfo, kDecode, kPack, kEncode };

struct Args {
  Command command = Command::kHelp;
  std::string help_command;  // kHelp for one command ("vellum decode --help")
  InfoArgs info;
  DecodeArgs decode;
  PackArgs pack;
  EncodeArgs encode;
};

// Parses argv[1..argc). Options take their value as the next argument or
// after '=' (--frame=3). "--help" or "-h" after a command, or "help
// COMMAND", asks for that command's help. Fails with a one-line reason for an
// unknown command or option, a missing or malformed value, or options that
// exclude each other; *why then starts with the command's name when one was
// recognised, for the hint that follows.
[[nodiscard]] bool ParseArgs(int argc, const char* const* argv, Args* args, std::string* why);

// Value parsers, exposed for their tests. Numbers are plain decimal without
// sign; a tag may also be 0x-prefixed hexadecimal.
[[nodiscard]] bool ParseSize(const std::string& text, Size2* size);          // "WxH", 1..65535
[[nodiscard]] bool ParseFrameArg(const std::string& text, FrameArg* frame);  // STREAM[:DELAY]
[[nodiscard]] bool ParseInfoArg(const std::string& text, InfoArg* info);     // TAG:FILE[@FRAME]
[[nodiscard]] bool ParseColors(const std::string& text,
                               std::vector<std::array<uint8_t, 3>>* colors);  // R,G,B;R,G,B

// Whether `output` names a directory: it ends in '/' or is an existing one.
[[nodiscard]] bool IsDirectoryOutput(const std::string& output);

// The extension of a file name in lower case ("" without one).
[[nodiscard]] std::string Extension(const std::string& name);

}  // namespace vellum::tools

#endif  // VELLUM_TOOLS_CLI_ARGS_H_
