// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// `vellum decode`: decodes one frame or all frames to PNG or raw files.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>

#include "cli/commands.h"
#include "cli/decoder_handle.h"
#include "cli/file_io.h"
#include "cli/output_format.h"
#include "cli/png_output.h"
#include "cli/result_text.h"
#include "cli/usage.h"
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

}  // namespace

int RunDecode(const DecodeArgs& args) {
  std::vector<uint8_t> file;
  std::string why;
  if (args.output == "-" && !DivertStandardOutput(&why)) {
    return Fail(args.output, why, kExitFailure);
  }
  if (!ReadWholeFile(args.file, kMaxInputBytes, &file, &why)) {
    return Fail(args.file, why, kExitFailure);
  }
  const uint8_t* data = file.data();
  auto size = static_cast<int32_t>(file.size());
  HeaderInfo header{};
  int32_t result = vellumParseHeader(data, size, &header);
  if (result != VELLUM_OK) {
    return Fail(args.file, "cannot read the image header: " + ResultText(result), result);
  }
  DecoderHandle decoder(vellumDecCreate(data, size));
  if (!decoder) {
    return Fail(args.file, CodecSetupText(header.width, header.height), kCodecSetupFailed);
  }
  bool animated = header.imageType == 3 || header.imageType == 4;
  bool alpha = header.imageType == 1 || header.imageType == 4;
  int32_t frames = animated ? header.frameCount : header.flagsLow;
  if (frames <= 0) {
    return Fail(args.file,
                "the image has no frame that can be requested: " + ResultText(VELLUM_ERR_INVALID),
                VELLUM_ERR_INVALID);
  }
  if (!args.all && args.frame >= frames) {
    return Fail(args.file,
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
    return Fail(args.file,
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
    return Fail(args.file, "out of memory for a " + std::to_string(bytes) + "-byte output",
                kExitFailure);
  }
  std::span<uint8_t> pixels(block.get(), static_cast<size_t>(bytes));

  int32_t first = args.all ? 0 : args.frame;
  int32_t last = args.all ? frames - 1 : args.frame;
  for (int32_t k = first; k <= last; ++k) {
    OutputBuffer out{pixels.data(), 0, static_cast<int32_t>(width), static_cast<int32_t>(height),
                     format,        0};
    result = vellumDecodeImage(decoder.get(), data, size, k, &out);
    if (result != VELLUM_OK) {
      return Fail(args.file, "cannot decode frame " + std::to_string(k) + ": " + ResultText(result),
                  result);
    }
    std::string name = args.all ? NumberedName(args.output, k, frames) : args.output;
    bool written = args.raw_format ? WriteWholeFile(name, pixels, &why)
                                   : WritePng(name, pixels, width, height,
                                              format == VELLUM_OUT_RGB24 ? 3 : 4, &why);
    if (!written) {
      return Fail(name, why, kExitFailure);
    }
    std::string delay = animated ? ", delay " + std::to_string(out.delayTime) : "";
    std::printf("frame %d%s: %ux%u %s -> %s\n", k, delay.c_str(), width, height, FormatName(format),
                name.c_str());
  }
  return kExitOk;
}

}  // namespace vellum::tools
