// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// `vellum decode`: decodes one frame or all frames to PNG or raw files.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <span>

#include <sys/stat.h>

#include "cli/batch.h"
#include "cli/commands.h"
#include "cli/decoder_handle.h"
#include "cli/file_io.h"
#include "cli/metadata_records.h"
#include "cli/output_format.h"
#include "cli/png_output.h"
#include "cli/result_text.h"
#include "cli/usage.h"
#include "cli/vellum_input.h"
#include "pack/container_layout.h"
#include "pack/segment_list.h"

namespace vellum::tools {

namespace {

// Output buffers above this are refused rather than attempted: a header may
// claim 65535 x 65535 pixels (16 GiB of RGBA).
constexpr uint64_t kMaxOutputBytes = uint64_t{1} << 30;

struct FreeDeleter {
  void operator()(uint8_t* p) const { std::free(p); }
};

// OUT-000.png from OUT.png: the frame number goes before the extension.
std::string NumberedName(const std::string& output, int32_t frame, int32_t frames) {
  int digits = 3;
  for (int32_t n = 1000; n < frames; n *= 10) {
    ++digits;
  }
  size_t slash = output.rfind('/');
  size_t dot = output.rfind('.');
  bool has_ext =
      dot != std::string::npos && dot > 0 && (slash == std::string::npos || dot > slash + 1);
  std::string stem = has_ext ? output.substr(0, dot) : output;
  std::string ext = has_ext ? output.substr(dot) : "";
  char number[16];
  std::snprintf(number, sizeof number, "-%0*d", digits, frame);
  return stem + number + ext;
}

const char* FormatName(int32_t format) {
  switch (format) {
    case VELLUM_OUT_YUV_PLANAR:
      return "yuv";
    case VELLUM_OUT_RGB24:
      return "RGB";
    case VELLUM_OUT_BGR24:
      return "bgr24";
    case VELLUM_OUT_RGBA:
      return "RGBA";
    case VELLUM_OUT_BGRA:
      return "bgra";
    default:
      return "premultiplied RGBA";
  }
}

// A failed decode: its exit status, and the file the message is about (the
// input, or the output that could not be written).
struct DecodeFailure {
  int status = kExitOk;
  std::string subject;
  std::string why;
};

// Decodes `input` into `output` (a file, or the numbered files of --all),
// appending a line per frame written to *report. `inputs` are all the
// command's inputs, none of which an output may replace.
bool DecodeOne(const DecodeArgs& args, const std::string& input, const std::string& output,
               std::span<const std::string> inputs, std::string* report, DecodeFailure* failure) {
  auto fail = [failure](const std::string& subject, const std::string& why, int status) {
    *failure = DecodeFailure{status, subject, why};
    return false;
  };
  std::vector<uint8_t> file;
  std::string why;
  if (int status = ReadVellumInput(input, args.max_input, &file, &why); status != kExitOk) {
    return fail(input, why, status);
  }
  const uint8_t* data = file.data();
  auto size = static_cast<int32_t>(file.size());
  HeaderInfo header{};
  int32_t result = vellumParseHeader(data, size, &header);
  if (result != VELLUM_OK) {
    return fail(input, "cannot read the image header: " + ResultText(result), result);
  }
  DecoderHandle decoder(vellumDecCreate(data, size));
  if (!decoder) {
    return fail(input, CodecSetupText(header.width, header.height), kCodecSetupFailed);
  }
  bool animated = header.imageType == 3 || header.imageType == 4;
  bool alpha = header.imageType == 1 || header.imageType == 4;
  int32_t frames = animated ? header.frameCount : header.flagsLow;
  if (frames <= 0) {
    return fail(input,
                "the image has no frame that can be requested: " + ResultText(VELLUM_ERR_INVALID),
                VELLUM_ERR_INVALID);
  }
  if (!args.all && args.frame >= frames) {
    return fail(input,
                "frame " + std::to_string(args.frame) + " does not exist, the image has " +
                    std::to_string(frames) + (frames == 1 ? " frame: " : " frames: ") +
                    ResultText(VELLUM_ERR_INVALID),
                VELLUM_ERR_INVALID);
  }

  int32_t format = args.raw_format      ? *args.raw_format
                   : args.premultiplied ? VELLUM_OUT_RGBA_PREMULTIPLIED
                   : alpha              ? VELLUM_OUT_RGBA
                                        : VELLUM_OUT_RGB24;
  uint32_t width = args.size ? args.size->width : static_cast<uint32_t>(header.width);
  uint32_t height = args.size ? args.size->height : static_cast<uint32_t>(header.height);
  if (args.fit) {
    FitInside(*args.fit, &width, &height);
  }
  // vellumParseHeader does not report the chroma layout, which sizes the
  // planar output; the tool's own listing reads it from the header flags.
  SegmentList segments = ListSegments(file);
  bool chroma444 = segments.has_header && (segments.header.flags & kFlagChroma444) != 0;
  uint64_t bytes = OutputBytes(format, width, height, chroma444);
  if (bytes > kMaxOutputBytes) {
    return fail(input,
                "a " + std::to_string(width) + "x" + std::to_string(height) + " output needs " +
                    std::to_string(bytes) + " bytes, above this tool's limit of " +
                    std::to_string(kMaxOutputBytes),
                kExitFailure);
  }
  // calloc rather than a zero-filled vector: a large block comes as untouched
  // zero pages, so a header that claims a huge picture over a small one costs
  // no memory until the decoder writes, and a refused decode writes nothing.
  std::unique_ptr<uint8_t, FreeDeleter> block(
      static_cast<uint8_t*>(std::calloc(static_cast<size_t>(bytes), 1)));
  if (!block && bytes != 0) {
    return fail(input, "out of memory for a " + std::to_string(bytes) + "-byte output",
                kExitFailure);
  }
  std::span<uint8_t> pixels(block.get(), static_cast<size_t>(bytes));

  // The picture's metadata goes into every PNG, so that viewers honour its
  // colour profile; raw outputs carry none.
  PictureMetadata metadata = FindMetadata(decoder.get(), file);
  PngMetadata png_metadata{metadata.icc, metadata.exif, metadata.xmp};

  int32_t first = args.all ? 0 : args.frame;
  int32_t last = args.all ? frames - 1 : args.frame;
  for (int32_t k = first; k <= last; ++k) {
    OutputBuffer out{pixels.data(), 0, static_cast<int32_t>(width), static_cast<int32_t>(height),
                     format,        0};
    result = vellumDecodeImage(decoder.get(), data, size, k, &out);
    if (result != VELLUM_OK) {
      // The request itself was checked above: what the decoder refuses is the picture's size.
      const std::string size_text =
          result == VELLUM_ERR_INVALID
              ? "its picture is missing, smaller than the header's " +
                    std::to_string(header.width) + "x" + std::to_string(header.height) +
                    " or too large to scale (above 32768 in a side): "
              : "";
      return fail(input,
                  "cannot decode frame " + std::to_string(k) + ": " + size_text + ResultText(result),
                  result);
    }
    std::string name = args.all ? NumberedName(output, k, frames) : output;
    if (!CheckOutputIsNotAnInput(name, inputs, &why)) {
      return fail(name, why, kExitFailure);
    }
    std::string left_out;
    bool written = args.raw_format
                       ? WriteWholeFile(name, pixels, &why)
                       : WritePng(name, pixels, width, height, format == VELLUM_OUT_RGB24 ? 3 : 4,
                                  png_metadata, &left_out, &why);
    if (!written) {
      return fail(name, why, kExitFailure);
    }
    std::string delay = animated ? ", delay " + std::to_string(out.delayTime) : "";
    *report += "frame " + std::to_string(k) + delay + ": " + std::to_string(width) + "x" +
               std::to_string(height) + " " + FormatName(format) + " -> " + name +
               (left_out.empty() ? "" : " (left out: " + left_out + ")") + "\n";
  }
  return true;
}

// DIR/NAME.png (or .FORMAT for --raw) for input .../NAME.vlm.
std::string OutputInDirectory(const DecodeArgs& args, const std::string& dir,
                              const std::string& input) {
  size_t slash = input.rfind('/');
  std::string base = slash == std::string::npos ? input : input.substr(slash + 1);
  if (std::string ext = Extension(base); !ext.empty()) {
    base.resize(base.size() - ext.size() - 1);
  }
  std::string ext = args.raw_format ? RawFormatName(*args.raw_format) : "png";
  return dir + (dir.back() == '/' ? "" : "/") + base + "." + ext;
}

// Several inputs (or one) into a directory, decoded by the batch runner.
int DecodeIntoDirectory(const DecodeArgs& args) {
  if (mkdir(args.output.c_str(), 0777) != 0 && errno != EEXIST) {
    return Fail(args.output, std::string("cannot create the directory: ") + std::strerror(errno),
                kExitFailure);
  }
  std::vector<std::string> outputs;
  std::map<std::string, size_t> first_with;  // two inputs may not share an output
  for (size_t i = 0; i < args.files.size(); ++i) {
    outputs.push_back(OutputInDirectory(args, args.output, args.files[i]));
    first_with.emplace(outputs.back(), i);
  }
  BatchOptions options;
  options.jobs = args.jobs;
  options.verb = "decoded";
  return RunBatch(args.files, options, [&](size_t i, std::string* report, std::string* why) {
    if (size_t first = first_with.at(outputs[i]); first != i) {
      *why = outputs[i] + " is also the output of " + args.files[first] + "; rename one";
      return false;
    }
    DecodeFailure failure;
    if (DecodeOne(args, args.files[i], outputs[i], args.files, report, &failure)) {
      return true;
    }
    *why = failure.subject == args.files[i] ? failure.why : failure.subject + ": " + failure.why;
    return false;
  });
}

}  // namespace

int RunDecode(const DecodeArgs& args) {
  if (IsDirectoryOutput(args.output)) {
    return DecodeIntoDirectory(args);
  }
  std::string why;
  if (args.output == "-" && !DivertStandardOutput(&why)) {
    return Fail(args.output, why, kExitFailure);
  }
  std::string report;
  DecodeFailure failure;
  bool ok = DecodeOne(args, args.files[0], args.output, args.files, &report, &failure);
  std::fputs(report.c_str(), stdout);
  return ok ? kExitOk : Fail(failure.subject, failure.why, failure.status);
}

}  // namespace vellum::tools
