// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Option tables and value parsers of the vellum command line.
#include "cli/args.h"

#include <cstdio>
#include <cstring>
#include <functional>

#include <sys/stat.h>

#include "cli/file_io.h"
#include "cli/output_format.h"

namespace vellum::tools {

namespace {

// Plain decimal digits, at most `max`.
bool ParseNumber(const std::string& text, uint64_t max, uint64_t* value) {
  // Ten characters hold the largest limit any caller passes (4294836225) and keep the sum far
  // below what 64 bits can hold, so the loop needs no overflow check. Leading zeros count too: an
  // eleven-character "00000000005" is refused.
  if (text.empty() || text.size() > 10) {
    return false;
  }
  uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') {
      return false;
    }
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  // The range is checked before *value is written, so a failed parse leaves the caller's variable
  // as it was.
  if (v > max) {
    return false;
  }
  *value = v;
  return true;
}

// Reads a tag as hexadecimal after 0x or 0X, otherwise as decimal through ParseNumber. "0x1F"
// gives 1, then 1 * 16 + 15 = 31, while "010" is decimal 10. A bare "0x" is too short for the
// hexadecimal branch and fails in ParseNumber on the 'x'.
bool ParseTag(const std::string& text, uint16_t* tag) {
  uint64_t v = 0;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    // Prefix plus at most four digits keeps the value within 0xFFFF, so the cast to uint16_t below
    // loses nothing and this branch needs no range check.
    if (text.size() > 6) {
      return false;
    }
    for (size_t i = 2; i < text.size(); ++i) {
      char c = text[i];
      int digit = c >= '0' && c <= '9'   ? c - '0'
                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                         : -1;
      if (digit < 0) {
        return false;
      }
      v = v * 16 + static_cast<uint64_t>(digit);
    }
  } else if (!ParseNumber(text, 0xFFFF, &v)) {
    return false;
  }
  *tag = static_cast<uint16_t>(v);
  return true;
}

// One option of a command: its names, whether it takes a value, and what to
// do with it (a false result means the value is malformed).
struct Option {
  // Spelled with its dashes, since ParseOptions compares it with the whole argument up to any '='.
  const char* name;
  // Null when the option has no short form; ParseOptions tests for that before comparing.
  const char* short_name;
  bool takes_value;
  // Usually stores straight into the command's record through captured pointers, so an Option must
  // not outlive the record, nor any local of the parser that it captures by reference.
  std::function<bool(const std::string& value)> apply;
  // Completes the sentence "NAME: "VALUE" is not ...", so it has to read as a noun phrase. It is
  // empty for flags, whose apply cannot fail.
  const char* value_form;  // for messages, e.g. "WxH"
};

// Walks the arguments from `first`, matching each option against the table and running its apply
// at once, in command-line order. A repeated option therefore overwrites a single-valued field or
// appends to a list. It stops at the first error, when the record may already be partly filled.
// Conflicts between options are left to the callers, which check them once everything has been
// read.
bool ParseOptions(int argc, const char* const* argv, int first, std::vector<Option>& options,
                  std::vector<std::string>* positional, std::string* why) {
  for (int i = first; i < argc; ++i) {
    std::string arg = argv[i];
    // A lone "-" is positional because it stands for standard input. Anything longer with a
    // leading dash must match an option, and that includes a bare "--", which does not end the
    // options here.
    if (arg.size() < 2 || arg[0] != '-') {
      positional->push_back(arg);
      continue;
    }
    std::string name = arg;
    std::optional<std::string> inline_value;
    // Only long options are split at '='. "--frame=3" becomes "--frame" and "3", whereas "-j=3"
    // stays whole and is reported as unknown. The first '=' splits, so the value may contain
    // others.
    if (size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      name = arg.substr(0, eq);
      inline_value = arg.substr(eq + 1);
    }
    Option* match = nullptr;
    for (Option& o : options) {
      if (name == o.name || (o.short_name != nullptr && name == o.short_name)) {
        match = &o;
      }
    }
    if (match == nullptr) {
      *why = "unknown option " + name;
      return false;
    }
    std::string value;
    if (match->takes_value) {
      // An inline value counts as given even when empty, so "--output=" reaches apply with ""
      // instead of taking the next argument.
      if (inline_value) {
        value = *inline_value;
      } else if (i + 1 < argc) {
        // The next argument is taken whatever it looks like, which is what lets "-o -" name
        // standard output. Advancing i keeps the loop from reading the value again as an option or
        // an input.
        value = argv[++i];
      } else {
        *why = name + " needs a value (" + match->value_form + ")";
        return false;
      }
    } else if (inline_value) {
      *why = name + " takes no value";
      return false;
    }
    // Cleared before apply so that a non-empty *why afterwards can only come from this option. The
    // --frame option of pack relies on this to supply a more precise message.
    why->clear();
    if (!match->apply(value)) {
      if (why->empty()) {  // the option may have said more itself
        *why = name + ": \"" + value + "\" is not " + match->value_form;
      }
      return false;
    }
  }
  return true;
}

Option Flag(const char* name, bool* target) {
  // The assignment yields true, which also serves as the success result. Giving a flag twice is
  // harmless.
  return Option{name, nullptr, false, [target](const std::string&) { return *target = true; }, ""};
}

// -o / --output with a non-empty file name.
Option OutputOption(std::string* target) {
  return Option{"--output", "-o", true,
                [target](const std::string& v) {
                  *target = v;
                  return !v.empty();
                },
                "a file name"};
}

// --info TAG:FILE[@FRAME], as many times as given.
Option InfoOption(std::vector<InfoArg>* infos) {
  return Option{"--info", nullptr, true,
                [infos](const std::string& v) {
                  InfoArg info;
                  // The comma expression runs the push only after a successful parse and then
                  // yields true. The other options use the same form to store a value and report
                  // success in one expression.
                  return ParseInfoArg(v, &info) && (infos->push_back(info), true);
                },
                "TAG:FILE[@FRAME] (tag 0 to 65535 or 0x0 to 0xFFFF)"};
}

// --colors R,G,B;..., handed to `store` once parsed.
Option ColorsOption(std::function<void(const std::vector<std::array<uint8_t, 3>>&)> store) {
  return Option{"--colors", nullptr, true,
                [store](const std::string& v) {
                  std::vector<std::array<uint8_t, 3>> colors;
                  return ParseColors(v, &colors) && (store(colors), true);
                },
                "R,G,B;R,G,B;... (0 to 255 each, up to 256 entries)"};
}


// --max-input BYTES: the largest input accepted, up to what the decoder takes.
Option MaxInputOption(size_t* target) {
  *target = kDefaultMaxInputBytes;
  return Option{"--max-input", nullptr, true,
                [target](const std::string& v) {
                  uint64_t n = 0;
                  // The lower bound is tested here because ParseNumber checks only the upper one.
                  // The default set above stays in place when the option is not given.
                  return ParseNumber(v, kMaxInputBytes, &n) && n > 0 &&
                         ((*target = static_cast<size_t>(n)), true);
                },
                "a number of bytes (1 to 2147483647)"};
}

bool ParseInfo(int argc, const char* const* argv, InfoArgs* a, std::string* why) {
  std::vector<Option> options = {Flag("--json", &a->json), MaxInputOption(&a->max_input)};
  if (!ParseOptions(argc, argv, 2, options, &a->files, why)) {
    return false;
  }
  if (a->files.empty()) {
    *why = "missing input FILE";
    return false;
  }
  return true;
}

// Extensions that name an image format: a raw output may not carry one.
constexpr const char* kImageExtensions[] = {"png", "vlm",  "jpg", "jpeg", "gif", "webp", "avif",
                                            "heic", "heif", "bmp", "tif",  "tiff", "y4m"};

// An output named for a format must be named for the one written: `wanted`
// ("png", "vlm"), or for a raw output (wanted null) none of the image
// formats'. An output without an extension, standard output and a directory
// pass.
bool CheckOutputName(const std::string& output, const char* wanted, const char* writes,
                     const char* hint, std::string* why) {
  std::string ext = Extension(output);
  // The directory test lets an existing directory with a dot in its name, such as "frames.d", pass
  // even though Extension returns "d" for it.
  if (ext.empty() || output == "-" || IsDirectoryOutput(output)) {
    return true;
  }
  bool refused = false;
  if (wanted != nullptr) {
    // Extension returns lower case, so "OUT.PNG" satisfies "png". Any other extension is refused,
    // including one that names no format: "frame.v2" fails where "png" is wanted.
    refused = ext != wanted;
  } else {
    for (const char* image : kImageExtensions) {
      refused = refused || ext == image;
    }
  }
  if (refused) {
    *why = std::string(writes) + ", not ." + ext + ": " + hint;
  }
  return !refused;
}

// -j / --jobs N: how many inputs are converted at the same time.
Option JobsOption(unsigned* target) {
  return Option{"--jobs", "-j", true,
                [target](const std::string& v) {
                  uint64_t n = 0;
                  // Zero is refused, so a jobs field of 0 always means that the option was not
                  // given. ParseEncode depends on this to notice -j without --each.
                  return ParseNumber(v, 1024, &n) && n > 0 &&
                         ((*target = static_cast<unsigned>(n)), true);
                },
                "a number of jobs (1 to 1024)"};
}

bool ParseDecode(int argc, const char* const* argv, DecodeArgs* a, std::string* why) {
  // Needed because the record's frame defaults to 0 and so cannot tell "--frame 0" from no --frame
  // at all; the check against --all needs that difference.
  bool frame_given = false;
  std::vector<Option> options = {
      OutputOption(&a->output),
      {"--frame", nullptr, true,
       [a, &frame_given](const std::string& v) {
         uint64_t n = 0;
         frame_given = true;
         return ParseNumber(v, 65534, &n) && ((a->frame = static_cast<int32_t>(n)), true);
       },
       "a frame number (0 to 65534)"},
      Flag("--all", &a->all),
      {"--size", nullptr, true,
       [a](const std::string& v) {
         Size2 s;
         return ParseSize(v, &s) && ((a->size = s), true);
       },
       "WxH (1 to 65535 each)"},
      {"--fit", nullptr, true,
       [a](const std::string& v) {
         uint64_t n = 0;
         return ParseNumber(v, 65535, &n) && n > 0 && ((a->fit = static_cast<uint32_t>(n)), true);
       },
       "a box size (1 to 65535)"},
      Flag("--premultiplied", &a->premultiplied),
      {"--raw", nullptr, true,
       [a](const std::string& v) { return (a->raw_format = RawFormatByName(v)).has_value(); },
       "a raw format (yuv, rgb24, bgr24, rgba, bgra, rgba-premultiplied)"},
      JobsOption(&a->jobs),
      MaxInputOption(&a->max_input),
  };
  if (!ParseOptions(argc, argv, 2, options, &a->files, why)) {
    return false;
  }
  if (a->files.empty()) {
    *why = "missing input FILE";
    return false;
  }
  if (a->output.empty()) {
    *why = "decode needs -o OUT";
    return false;
  }
  if (a->all && frame_given) {
    *why = "--frame and --all exclude each other";
    return false;
  }
  // Both fields are optionals, so being set is itself the record that the option was given.
  if (a->size && a->fit) {
    *why = "--size and --fit exclude each other";
    return false;
  }
  if (a->premultiplied && a->raw_format) {
    *why = "--premultiplied and --raw exclude each other (use --raw rgba-premultiplied)";
    return false;
  }
  // This has to be tested separately, since CheckOutputName accepts "-" without looking further.
  if (a->all && a->output == "-") {
    *why = "--all writes one file per frame; -o - takes one frame";
    return false;
  }
  // Asks the file system unless the name ends in '/', so the answer can depend on what exists when
  // the command line is parsed.
  bool into_directory = IsDirectoryOutput(a->output);
  for (const std::string& file : a->files) {
    // Files decoded into a directory are named after their input, and "-" offers no name. With a
    // single file as output, "-" is accepted.
    if (file == "-" && into_directory) {
      *why = "standard input has no name to decode into " + a->output + " under: name the output";
      return false;
    }
  }
  if (a->files.size() > 1 && !into_directory) {
    *why = "several inputs are decoded into a directory: -o DIR/ (" + a->output +
           " is not a directory)";
    return false;
  }
  // A raw format passes null as the wanted extension, so "frame.yuv" is accepted and "frame.png"
  // refused. Without one, the extension must be png or absent.
  return a->raw_format ? CheckOutputName(a->output, nullptr, "--raw writes raw pixels",
                                         "name the output without an image extension", why)
                       : CheckOutputName(a->output, "png", "decode writes PNG",
                                         "name the output .png, or use --raw FORMAT", why);
}

bool ParsePack(int argc, const char* const* argv, PackArgs* a, std::string* why) {
  // Records that --size was parsed, so that its absence gets a message of its own.
  bool size_given = false;
  std::vector<Option> options = {
      OutputOption(&a->output),
      {"--size", nullptr, true,
       [a, &size_given](const std::string& v) { return size_given = ParseSize(v, &a->size); },
       "WxH (1 to 65535 each)"},
      {"--frame", nullptr, true,
       [a, why](const std::string& v) {
         FrameArg f;
         if (!ParseFrameArg(v, &f)) {
           // For "a.hevc:70000" the delay exceeds 65535, and this message names "70000" as the
           // culprit. Without a colon, or with only a leading one, *why stays empty and
           // ParseOptions writes its general message.
           if (size_t colon = v.rfind(':'); colon != std::string::npos && colon > 0) {
             *why = "--frame " + v + ": bad delay \"" + v.substr(colon + 1) +
                    "\" (a delay is 0 to 65535, in 1/100 s)";
           }
           return false;
         }
         return (a->frames.push_back(f), true);
       },
       "STREAM[:DELAY] (delay 0 to 65535)"},
      {"--alpha", nullptr, true,
       [a](const std::string& v) { return !v.empty() && (a->alpha.push_back(v), true); },
       "a stream file"},
      Flag("--animated", &a->animated),
      Flag("--chroma444", &a->chroma444),
      Flag("--full-range", &a->full_range),
      Flag("--rgb-planes", &a->rgb_planes),
      ColorsOption([a](const std::vector<std::array<uint8_t, 3>>& c) { a->colors = c; }),
      InfoOption(&a->infos),
  };
  // Pack takes no positional arguments; they are collected only so that the first can be named in
  // the error.
  std::vector<std::string> positional;
  if (!ParseOptions(argc, argv, 2, options, &positional, why)) {
    return false;
  }
  if (!positional.empty()) {
    *why = "unexpected argument " + positional[0] + " (streams are given with --frame)";
    return false;
  }
  if (a->output.empty()) {
    *why = "pack needs -o OUT";
    return false;
  }
  if (!size_given) {
    *why = "pack needs --size WxH";
    return false;
  }
  if (a->frames.empty()) {
    *why = "pack needs at least one --frame STREAM";
    return false;
  }
  return CheckOutputName(a->output, "vlm", "pack writes VELLUM", "name the output .vlm", why);
}

// Fills the record from the options, then checks the combinations. With --each the output must be
// a directory and the extension check is skipped; otherwise one file is written and its name must
// suit the format.
bool ParseEncode(int argc, const char* const* argv, EncodeArgs* a, std::string* why) {
  std::vector<Option> options = {
      OutputOption(&a->output),
      {"--quality", "-q", true,
       [a](const std::string& v) {
         uint64_t n = 0;
         return ParseNumber(v, 100, &n) && ((a->quality = static_cast<int>(n)), true);
       },
       "a quality (0 smallest to 100 best)"},
      {"--crf", nullptr, true,
       [a](const std::string& v) {
         uint64_t n = 0;
         return ParseNumber(v, 51, &n) && ((a->crf = static_cast<int>(n)), true);
       },
       "a constant rate factor (0 best to 51 smallest)"},
      {"--preset", nullptr, true, [a](const std::string& v) { return !(a->preset = v).empty(); },
       "a libx265 preset (ultrafast ... placebo)"},
      Flag("--lossless", &a->lossless),
      Flag("--lossless-alpha", &a->lossless_alpha),
      Flag("--chroma444", &a->chroma444),
      Flag("--rgb-planes", &a->rgb_planes),
      Flag("--full-range", &a->full_range),
      {"--delay", nullptr, true,
       [a](const std::string& v) {
         uint64_t n = 0;
         return ParseNumber(v, 65535, &n) && ((a->delay = static_cast<uint16_t>(n)), true);
       },
       "a delay in 1/100 s (0 to 65535)"},
      ColorsOption([a](const std::vector<std::array<uint8_t, 3>>& c) { a->colors = c; }),
      InfoOption(&a->infos),
      Flag("--quiet", &a->quiet),
      Flag("--strip", &a->strip),
      Flag("--each", &a->each),
      JobsOption(&a->jobs),
      {"--max-pixels", nullptr, true,
       [a](const std::string& v) {
         uint64_t n = 0;
         return ParseNumber(v, uint64_t{65535} * 65535, &n) && n > 0 &&
                ((a->max_pixels = n), true);
       },
       "a number of pixels (1 to 4294836225)"},
  };
  if (!ParseOptions(argc, argv, 2, options, &a->inputs, why)) {
    return false;
  }
  if (a->inputs.empty()) {
    *why = "encode needs an INPUT (PNG, JPEG, GIF or Y4M)";
    return false;
  }
  if (a->output.empty()) {
    *why = "encode needs -o OUT";
    return false;
  }
  // Quality and crf are optionals, so an explicit 0 still counts as given.
  if (a->quality && a->crf) {
    *why = "-q/--quality and --crf exclude each other";
    return false;
  }
  if (a->lossless && (a->quality || a->crf)) {
    *why = "--lossless takes no quality (drop -q/--crf)";
    return false;
  }
  if (a->each) {
    // "-" is refused first, so it means standard output here even if a directory of that name
    // exists.
    if (a->output == "-" || !IsDirectoryOutput(a->output)) {
      *why = "--each writes one file per input into a directory: -o DIR/ (" + a->output +
             " is not a directory)";
      return false;
    }
    // An explicit "--delay 0" is refused as well, because the test is whether the option was
    // given.
    if (a->delay || a->colors) {
      *why = "--each makes one file per input; --delay and --colors are for one animation";
      return false;
    }
    return true;
  }
  if (a->jobs != 0) {
    *why = "-j/--jobs is for --each";
    return false;
  }
  return CheckOutputName(a->output, "vlm", "encode writes VELLUM", "name the output .vlm", why);
}

}  // namespace

bool IsDirectoryOutput(const std::string& output) {
  struct stat st {};
  // A trailing '/' is enough even if nothing exists there yet. Otherwise stat decides, and it
  // follows symbolic links, so a link to a directory counts.
  return (!output.empty() && output.back() == '/') ||
         (stat(output.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
}

// The extension of a file name in lower case ("" without one).
std::string Extension(const std::string& name) {
  size_t slash = name.rfind('/');
  size_t dot = name.rfind('.');
  // A dot that starts the file name marks a hidden file, and a dot before the last slash belongs
  // to a directory. In "dir/.png" the slash is at 3 and the dot at 4, below 5, so there is no
  // extension; in "dir/a.png" the dot is at 5 and "png" is returned.
  if (dot == std::string::npos || dot == 0 || (slash != std::string::npos && dot < slash + 2)) {
    return "";
  }
  std::string ext = name.substr(dot + 1);
  for (char& c : ext) {
    c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return ext;
}

bool ParseSize(const std::string& text, Size2* size) {
  // Splits at the first 'x'. A second one, as in "640x480x2", ends up in the height and fails
  // there as a non-digit.
  size_t x = text.find('x');
  uint64_t w = 0;
  uint64_t h = 0;
  if (x == std::string::npos || !ParseNumber(text.substr(0, x), 65535, &w) ||
      !ParseNumber(text.substr(x + 1), 65535, &h) || w == 0 || h == 0) {
    return false;
  }
  *size = Size2{static_cast<uint32_t>(w), static_cast<uint32_t>(h)};
  return true;
}

bool ParseFrameArg(const std::string& text, FrameArg* frame) {
  FrameArg f;
  f.stream = text;
  // A suffix of digits after the last ':' is the delay; other colons belong
  // to the file name.
  if (size_t colon = text.rfind(':'); colon != std::string::npos) {
    uint64_t delay = 0;
    std::string suffix = text.substr(colon + 1);
    // Only an all-digit suffix is read as a delay: "a:b.hevc:10" gives stream "a:b.hevc" and delay
    // 10. This holds even if a file with the full name exists, since the file system is asked only
    // about other suffixes.
    if (!suffix.empty() && suffix.find_first_not_of("0123456789") == std::string::npos) {
      if (!ParseNumber(suffix, 65535, &delay)) {
        return false;
      }
      f.stream = text.substr(0, colon);
      f.delay = static_cast<uint16_t>(delay);
      f.has_delay = true;
    } else if (std::FILE* file = std::fopen(text.c_str(), "rb"); file != nullptr) {
      (void)std::fclose(file);  // a file whose name holds a ':'
    } else {
      return false;  // "f.hevc:abc": a malformed delay
    }
  }
  // Catches both an empty argument and one like ":5", where only a delay was given.
  if (f.stream.empty()) {
    return false;
  }
  *frame = f;
  return true;
}

bool ParseInfoArg(const std::string& text, InfoArg* info) {
  // The tag never contains a colon, so the first one ends it and any later ones stay in the file
  // name.
  size_t colon = text.find(':');
  if (colon == std::string::npos) {
    return false;
  }
  InfoArg a;
  if (!ParseTag(text.substr(0, colon), &a.tag)) {
    return false;
  }
  a.file = text.substr(colon + 1);
  if (size_t at = a.file.rfind('@'); at != std::string::npos) {
    std::string suffix = a.file.substr(at + 1);
    uint64_t frame = 0;
    if (!suffix.empty() && suffix.find_first_not_of("0123456789") == std::string::npos) {
      if (!ParseNumber(suffix, 65534, &frame)) {
        return false;
      }
      a.after_frame = static_cast<int32_t>(frame);
      a.file.resize(at);
    }
  }
  if (a.file.empty()) {
    return false;
  }
  *info = a;
  return true;
}

bool ParseColors(const std::string& text, std::vector<std::array<uint8_t, 3>>* colors) {
  std::vector<std::array<uint8_t, 3>> out;
  size_t pos = 0;
  // Using <= makes the empty entry after a trailing ';' visible. For "1,2,3;" pos becomes 6, equal
  // to the size, and the empty entry fails to parse. Empty text fails the same way, so success
  // means at least one color.
  while (pos <= text.size()) {
    size_t end = text.find(';', pos);
    if (end == std::string::npos) {
      end = text.size();
    }
    std::string entry = text.substr(pos, end - pos);
    std::array<uint8_t, 3> rgb{};
    size_t start = 0;
    for (int c = 0; c < 3; ++c) {
      // The third component runs to the end of the entry, so "1,2,3,4" leaves "3,4" for it, which
      // ParseNumber refuses.
      size_t comma = c < 2 ? entry.find(',', start) : entry.size();
      uint64_t v = 0;
      if (comma == std::string::npos || !ParseNumber(entry.substr(start, comma - start), 255, &v)) {
        return false;
      }
      rgb[static_cast<size_t>(c)] = static_cast<uint8_t>(v);
      start = comma + 1;
    }
    // Tested before the push, so 256 entries pass and the 257th fails the whole list.
    if (out.size() == 256) {
      return false;
    }
    out.push_back(rgb);
    pos = end + 1;
  }
  *colors = std::move(out);
  return true;
}

bool ParseArgs(int argc, const char* const* argv, Args* args, std::string* why) {
  if (argc < 2) {
    *why = "missing command";
    return false;
  }
  std::string command = argv[1];
  if (command == "--help" || command == "-h" || command == "help") {
    args->command = Command::kHelp;
    if (command == "help" && argc > 2) {
      args->help_command = argv[2];
    }
    return true;
  }
  // Looks for a help request before any option is parsed, so help works even when the rest of the
  // line is wrong. The scan knows nothing of option values: "-o -h" also asks for help. The
  // command is not checked here, so help_command may hold an unknown name.
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      args->command = Command::kHelp;
      args->help_command = command;
      return true;
    }
  }
  if (command == "--version") {
    args->command = Command::kVersion;
    return true;
  }
  if (command == "info") {
    args->command = Command::kInfo;
    return ParseInfo(argc, argv, &args->info, why);
  }
  if (command == "decode") {
    args->command = Command::kDecode;
    return ParseDecode(argc, argv, &args->decode, why);
  }
  if (command == "pack") {
    args->command = Command::kPack;
    return ParsePack(argc, argv, &args->pack, why);
  }
  if (command == "encode") {
    args->command = Command::kEncode;
    return ParseEncode(argc, argv, &args->encode, why);
  }
  *why = "unknown command " + command;
  return false;
}

}  // namespace vellum::tools
