// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// `vellum encode`: reads PNG, JPEG, GIF or Y4M input, encodes it with
// libx265, writes the container, and keeps the file only once the decoder
// library has decoded every frame of it.
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>

#include "cli/commands.h"
#include "cli/decoder_handle.h"
#include "cli/file_io.h"
#include "cli/info_records.h"
#include "cli/result_text.h"
#include "cli/usage.h"
#include "encode/fidelity.h"
#include "encode/hevc_encoder.h"
#include "encode/picture_planes.h"
#include "encode/source_reader.h"
#include "pack/container_layout.h"
#include "pack/container_writer.h"
#include "pack/pack_checks.h"

namespace vellum::tools {

namespace {

using Clock = std::chrono::steady_clock;
using Units = std::vector<std::vector<uint8_t>>;

// Default delay of the frames of a picture list, in 1/100 s.
constexpr uint16_t kDefaultListDelay = 10;
// The smallest picture the encoder takes (its smallest coding tree unit).
constexpr uint32_t kMinCodedSize = 16;
// Progress appears once an encode has taken this long.
constexpr double kProgressAfterSeconds = 1.0;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// What the file is made of, decided from the input and the options.
struct Plan {
  bool animated = false;
  bool alpha = false;
  bool chroma444 = false;
  bool rgb_planes = false;
  bool full_range = false;
  bool lossless_alpha = false;
};

bool MakePlan(const EncodeArgs& args, const SourceImage& source, Plan* plan, std::string* why) {
  plan->animated = source.frames.size() > 1;
  plan->alpha = source.has_alpha;
  plan->rgb_planes = args.rgb_planes;
  plan->lossless_alpha = args.lossless || args.lossless_alpha;
  if (source.yuv) {
    bool source444 = source.frames[0].yuv.chroma444;
    if (args.rgb_planes) {
      *why = "--rgb-planes needs RGB input (PNG, JPEG or GIF); a Y4M file holds YUV planes";
      return false;
    }
    if (args.chroma444 && !source444) {
      *why = "the Y4M planes are 4:2:0 and are coded as they are; drop --chroma444";
      return false;
    }
    plan->chroma444 = source444;
    plan->full_range = args.full_range || source.yuv_full_range;
  } else {
    plan->chroma444 = args.chroma444 || args.rgb_planes;
    plan->full_range = args.full_range && !args.rgb_planes;
  }
  if (PaddedSize(source.width, plan->chroma444) < kMinCodedSize ||
      PaddedSize(source.height, plan->chroma444) < kMinCodedSize) {
    *why = "the picture is " + std::to_string(source.width) + "x" + std::to_string(source.height) +
           "; the HEVC encoder takes pictures of at least 16x16 pixels";
    return false;
  }
  if (args.delay && !plan->animated) {
    *why = "--delay needs an animation; the input is one picture (give several, or a GIF)";
    return false;
  }
  if (source.frames.size() > kMaxAnimatedFrames) {
    *why = std::to_string(source.frames.size()) + " frames; an animation holds at most 65535";
    return false;
  }
  return true;
}

class Progress {
 public:
  Progress(bool enabled, size_t frames)
      : enabled_(enabled && isatty(STDERR_FILENO) == 1), frames_(frames), start_(Clock::now()) {}
  ~Progress() {
    if (shown_) {
      std::fprintf(stderr, "\r%40s\r", "");
    }
  }
  void Frame(size_t done) {
    if (enabled_ && Seconds(start_) >= kProgressAfterSeconds) {
      std::fprintf(stderr, "\rencoding: frame %zu of %zu", done, frames_);
      shown_ = true;
    }
  }

 private:
  bool enabled_;
  size_t frames_;
  Clock::time_point start_;
  bool shown_ = false;
};

bool EncodeAll(const EncodeArgs& args, const SourceImage& source, const Plan& plan, Units* colour,
               Units* alpha, std::string* why) {
  EncoderSettings settings;
  settings.width = PaddedSize(source.width, plan.chroma444);
  settings.height = PaddedSize(source.height, plan.chroma444);
  settings.chroma444 = plan.chroma444;
  settings.crf = args.quality;
  settings.lossless = args.lossless;
  // Colour and alpha pictures pass through one decoder in turn, so with an
  // alpha plane each picture must stand alone.
  settings.intra_only = !plan.animated || plan.alpha;
  settings.full_range = plan.full_range;
  std::unique_ptr<HevcEncoder> colour_encoder = HevcEncoder::Open(settings, why);
  if (!colour_encoder) {
    return false;
  }
  std::unique_ptr<HevcEncoder> alpha_encoder;
  if (plan.alpha) {
    EncoderSettings a = settings;
    a.intra_only = true;
    a.full_range = true;
    a.lossless = plan.lossless_alpha;
    alpha_encoder = HevcEncoder::Open(a, why);
    if (!alpha_encoder) {
      return false;
    }
  }
  PlaneCoding coding = plan.rgb_planes   ? PlaneCoding::kRgb
                       : plan.full_range ? PlaneCoding::kYuvFullRange
                                         : PlaneCoding::kYuvVideoRange;
  Progress progress(!args.quiet, source.frames.size());
  for (size_t k = 0; k < source.frames.size(); ++k) {
    const SourceFrame& f = source.frames[k];
    if (source.yuv) {
      if (!colour_encoder->Encode(f.yuv, colour, why)) {
        return false;
      }
    } else {
      PixelRows rows{f.rgba.data(), size_t{source.width} * 4, 4, source.width, source.height};
      Planes planes = ColourPlanes(rows, plan.chroma444, coding);
      if (!colour_encoder->Encode(planes, colour, why)) {
        return false;
      }
      if (alpha_encoder) {
        Planes shape = AlphaPlanes(rows, plan.chroma444);
        if (!alpha_encoder->Encode(shape, alpha, why)) {
          return false;
        }
      }
    }
    progress.Frame(k + 1);
  }
  if (!colour_encoder->Finish(colour, why) ||
      (alpha_encoder && !alpha_encoder->Finish(alpha, why))) {
    return false;
  }
  if (colour->size() != source.frames.size() || (plan.alpha && alpha->size() != colour->size())) {
    *why = "the HEVC encoder gave " + std::to_string(colour->size()) + " pictures for " +
           std::to_string(source.frames.size()) + " frames";
    return false;
  }
  return true;
}

struct Fidelity {
  ErrorSum colour;
  ErrorSum alpha;
};

// Decodes every frame with the library and compares it with the source: RGB
// (and alpha) bytes for picture inputs, the planes for Y4M input. A failed
// decode is returned as its result code.
int32_t DecodeAndCompare(const std::vector<uint8_t>& bytes, const SourceImage& source,
                         const Plan& plan, Fidelity* fidelity) {
  auto size = static_cast<int32_t>(bytes.size());
  HeaderInfo header{};
  int32_t result = vellumParseHeader(bytes.data(), size, &header);
  if (result != VELLUM_OK) {
    return result;
  }
  DecoderHandle decoder(vellumDecCreate(bytes.data(), size));
  if (!decoder) {
    return kCodecSetupFailed;
  }
  auto width = static_cast<int32_t>(source.width);
  auto height = static_cast<int32_t>(source.height);
  int32_t format = source.yuv ? VELLUM_OUT_YUV_PLANAR : VELLUM_OUT_RGBA;
  size_t pixels = static_cast<size_t>(source.width) * source.height;
  std::vector<uint8_t> out;
  if (source.yuv) {
    const Planes& p = source.frames[0].yuv;
    out.resize(p.y.size() + p.u.size() + p.v.size());
  } else {
    out.resize(pixels * 4);
  }
  for (size_t k = 0; k < source.frames.size(); ++k) {
    OutputBuffer request{out.data(), 0, width, height, format, 0};
    result =
        vellumDecodeImage(decoder.get(), bytes.data(), size, static_cast<int32_t>(k), &request);
    if (result != VELLUM_OK) {
      return result;
    }
    const SourceFrame& f = source.frames[k];
    if (source.yuv) {
      std::vector<uint8_t> planes(f.yuv.y);
      planes.insert(planes.end(), f.yuv.u.begin(), f.yuv.u.end());
      planes.insert(planes.end(), f.yuv.v.begin(), f.yuv.v.end());
      fidelity->colour.Add(planes, out, 0, 1, planes.size());
    } else {
      for (size_t c = 0; c < 3; ++c) {
        fidelity->colour.Add(f.rgba, out, c, 4, pixels);
      }
      if (plan.alpha) {
        fidelity->alpha.Add(f.rgba, out, 3, 4, pixels);
      }
    }
  }
  return VELLUM_OK;
}

std::string DecibelText(double psnr) {
  if (std::isinf(psnr)) {
    return "exact";
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f dB", psnr);
  return text;
}

}  // namespace

const char* EncoderVersion() {
  return HevcEncoderVersion();
}

int RunEncode(const EncodeArgs& args) {
  Clock::time_point start = Clock::now();
  std::string why;
  if (args.output == "-" && !DivertStandardOutput(&why)) {
    return Fail(args.output, why, kExitFailure);
  }
  SourceImage source;
  std::string failed;
  if (!ReadSources(args.inputs, &source, &failed, &why)) {
    return Fail(failed, why, kExitFailure);
  }
  const std::string& input = args.inputs[0];
  Plan plan;
  if (!MakePlan(args, source, &plan, &why)) {
    return Fail(input, why, kExitFailure);
  }
  if (args.delay || (source.kind != SourceKind::kGif && source.kind != SourceKind::kY4m)) {
    for (SourceFrame& f : source.frames) {
      f.delay = args.delay.value_or(kDefaultListDelay);
    }
  }

  Units colour;
  Units alpha;
  if (!EncodeAll(args, source, plan, &colour, &alpha, &why)) {
    return Fail(input, why, kExitFailure);
  }

  std::vector<std::vector<uint8_t>> bodies;
  PackImage image;
  image.width = source.width;
  image.height = source.height;
  image.animated = plan.animated;
  image.alpha = plan.alpha;
  image.chroma444 = plan.chroma444;
  image.rgb_planes = plan.rgb_planes;
  image.full_range = plan.full_range;
  if (plan.animated) {
    image.colors = args.colors.value_or(source.palette);
  }
  for (size_t k = 0; k < colour.size(); ++k) {
    PackFrame frame;
    frame.colour = colour[k];
    if (plan.alpha) {
      frame.alpha = alpha[k];
    }
    frame.delay = plan.animated ? source.frames[k].delay : 0;
    image.frames.push_back(frame);
  }
  if (std::string failed; !AddInfoRecords(args.infos, &bodies, &image, &failed, &why)) {
    return Fail(failed, why, kExitFailure);
  }
  std::vector<uint8_t> bytes;
  if (!WriteContainer(image, &bytes, &why)) {
    return Fail(args.output, "not written: " + why, kExitFailure);
  }
  StreamProblem problem;
  if (!CheckStreams(image, &problem)) {
    return Fail(args.output,
                "not written: the encoder's frame " + std::to_string(problem.frame) +
                    (problem.alpha ? " alpha" : " colour") + " stream is unfit: " + problem.what,
                kExitFailure);
  }
  Fidelity fidelity;
  int32_t decoded = DecodeAndCompare(bytes, source, plan, &fidelity);
  if (decoded != VELLUM_OK) {
    return Fail(args.output,
                "not written: the decoder cannot decode the encoded file: " + ResultText(decoded),
                kExitFailure);
  }
  // Lossless coding of RGB planes and of alpha is a promise of exact bytes.
  if ((args.lossless && (plan.rgb_planes || source.yuv) && fidelity.colour.squared != 0) ||
      (plan.alpha && plan.lossless_alpha && fidelity.alpha.squared != 0)) {
    return Fail(args.output, "not written: the lossless encode does not decode to the input",
                kExitFailure);
  }
  if (!WriteWholeFile(args.output, bytes, &why)) {
    return Fail(args.output, why, kExitFailure);
  }
  if (!args.quiet) {
    std::string frames =
        plan.animated ? "animated, " + std::to_string(colour.size()) + " frames" : "still";
    std::string layout = plan.rgb_planes ? "RGB planes" : plan.chroma444 ? "4:4:4" : "4:2:0";
    std::string quality = args.lossless ? "lossless" : "quality " + std::to_string(args.quality);
    std::string alpha_text =
        plan.alpha ? ", alpha " + DecibelText(fidelity.alpha.Psnr()) : std::string();
    double bits = 8.0 * static_cast<double>(bytes.size()) /
                  (static_cast<double>(source.width) * source.height * colour.size());
    std::printf("%s: %zu bytes (%.2f bits/pixel), %ux%u %s %s, %s%s, %s; %s %s%s; %.2f s\n",
                args.output.c_str(), bytes.size(), bits, source.width, source.height,
                SourceKindName(source.kind), frames.c_str(), layout.c_str(),
                plan.alpha ? " with alpha plane" : "", quality.c_str(),
                source.yuv ? "PSNR YUV" : "PSNR RGB", DecibelText(fidelity.colour.Psnr()).c_str(),
                alpha_text.c_str(), Seconds(start));
  }
  return kExitOk;
}

}  // namespace vellum::tools
