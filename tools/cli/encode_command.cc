// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// `vellum encode`: reads PNG, JPEG, GIF or Y4M input one frame at a time,
// encodes it with the encoder of libvellumEncoder into a temporary file
// beside the output, and moves the file into place only once the decoder
// library has decoded every frame of it and it matches the input.
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include "cli/batch.h"
#include "cli/commands.h"
#include "cli/decoder_handle.h"
#include "cli/file_io.h"
#include "cli/info_records.h"
#include "cli/result_text.h"
#include "cli/usage.h"
#include "encode/fidelity.h"
#include "encode/image_encoder.h"
#include "encode/lossless_settings.h"
#include "encode/source_reader.h"
#include "pack/container_layout.h"
#include "vellum/vellumEncoder.h"

namespace vellum::tools {

namespace {

using Clock = std::chrono::steady_clock;

// Default delay of the frames of a picture list, in 1/100 s.
constexpr uint16_t kDefaultListDelay = 10;
// Progress appears once an encode has taken this long.
constexpr double kProgressAfterSeconds = 1.0;

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// What the file is made of, decided from the input and the options.
struct Plan {
  // True when the source has more than one frame; a one-frame GIF is therefore coded as a still.
  bool animated = false;
  bool alpha = false;
  ImagePlan image;
};

// Settles the coding choices before an encoder exists, so a bad combination of options fails
// before any frame is coded. A refusal returns false with *why set, and *plan may by then be
// partly filled, so the caller must not use it.
bool MakePlan(const EncodeArgs& args, const SourceInfo& source, Plan* plan, std::string* why) {
  plan->animated = source.frames > 1;
  plan->alpha = source.has_alpha;
  ImagePlan& p = plan->image;
  p.width = source.width;
  p.height = source.height;
  // An explicit CRF wins, then the CRF mapped from the given quality, then the one mapped from the
  // default quality.
  p.crf = args.crf.value_or(CrfForQuality(args.quality.value_or(kDefaultQuality)));
  // Y4M planes go to the encoder without conversion, so their layout decides the chroma format. An
  // option that asks for another layout is refused; --chroma444 on planes that are already 4:4:4
  // passes.
  if (source.yuv) {
    if (args.rgb_planes) {
      *why = "--rgb-planes needs RGB input (PNG, JPEG or GIF); a Y4M file holds YUV planes";
      return false;
    }
    if (args.chroma444 && !source.yuv444) {
      *why = "the Y4M planes are 4:2:0 and are coded as they are; drop --chroma444";
      return false;
    }
    p.chroma444 = source.yuv444;
    p.full_range = args.full_range || source.yuv_full_range;
    p.lossless = args.lossless;
  } else if (args.lossless) {
    ApplyLossless(&p);
  } else {
    // Coding RGB as planes needs all three at full resolution, so --rgb-planes turns 4:4:4 on by
    // itself. The full-range option is ignored in that case.
    p.chroma444 = args.chroma444 || args.rgb_planes;
    p.rgb_planes = args.rgb_planes;
    p.full_range = args.full_range && !args.rgb_planes;
  }
  // The OR keeps a setting already present in the plan, so the option can turn lossless alpha on
  // but never off.
  p.lossless_alpha = p.lossless_alpha || args.lossless_alpha;
  if (!args.preset.empty()) {
    // Reached only for a named preset; with none given, the plan's own default stays. A null
    // result means the name is unknown.
    p.preset = FindPreset(args.preset);
    if (p.preset == nullptr) {
      *why = "--preset " + args.preset +
             ": libx265 has ultrafast, superfast, veryfast, faster, fast, medium, slow, slower, "
             "veryslow and placebo";
      return false;
    }
  }
  if (args.delay && !plan->animated) {
    *why = "--delay needs an animation; the input is one picture (give several, or a GIF)";
    return false;
  }
  if (source.frames > kMaxAnimatedFrames) {
    *why = std::to_string(source.frames) + " frames; an animation holds at most 65535";
    return false;
  }
  if (plan->animated) {
    // Only animations get a colour setting here: the option if given, otherwise what the source
    // reports as its palette.
    p.colors = args.colors.value_or(source.palette);
  }
  return true;
}

// A counter line on standard error, drawn only on a terminal and only once the encode has run for
// kProgressAfterSeconds, so short encodes print nothing. The destructor wipes it; as a local of
// EncodeOne it goes before the caller prints an error or the report, which then start on a clean
// line.
class Progress {
 public:
  Progress(bool enabled, size_t frames)
      : enabled_(enabled && isatty(STDERR_FILENO) == 1), frames_(frames), start_(Clock::now()) {}
  ~Progress() {
    if (shown_) {
      // Overwrites 40 columns with spaces and returns to the left edge. The longest line,
      // "encoding: frame 65535 of 65535", takes 30 columns, so the width suffices.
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

std::string Hex(uint16_t tag) {
  // "0x", four digits and the terminator take 7 of the 8 bytes; a uint16_t never needs more than
  // four digits.
  char text[8];
  std::snprintf(text, sizeof text, "0x%04X", tag);
  return text;
}

// The input's EXIF, XMP and ICC profile as info records; a block the record
// cannot hold is named in *notes.
bool AddMetadata(const SourceMetadata& m, ImageEncoder* encoder, std::vector<std::string>* kept,
                 std::vector<std::string>* notes, std::string* why) {
  // Only points at the vectors inside `m`; nothing is copied to build the table.
  struct Block {
    const char* name;
    uint16_t tag;
    const std::vector<uint8_t>* body;
  };
  const Block blocks[] = {{"EXIF", VELLUM_TAG_EXIF, &m.exif},
                          {"XMP", VELLUM_TAG_XMP, &m.xmp},
                          {"ICC profile", VELLUM_TAG_ICC, &m.icc}};
  for (const Block& b : blocks) {
    if (b.body->empty()) {
      continue;
    }
    // An oversized block costs only a note and the encode goes on, whereas a block the encoder
    // rejects below fails the whole input. A body of exactly 65535 bytes is still kept.
    if (b.body->size() > kMaxInfoBody) {
      notes->push_back(std::string(b.name) + " block of " + std::to_string(b.body->size()) +
                       " bytes dropped: larger than 65535");
      continue;
    }
    bool limit = false;
    if (!encoder->AddInfo(b.tag, *b.body, &limit, why)) {
      *why = std::string(b.name) + ": " + *why;
      return false;
    }
    kept->push_back(b.name);
  }
  return true;
}

// A view of the frame's RGBA bytes, 4 per pixel with no padding between rows: a picture 100 wide
// has a stride of 400. It points into frame.rgba, so the frame must stay alive and unchanged while
// the view is in use. Widening to size_t first keeps the product from being computed in 32 bits.
PixelRows RowsOf(const SourceFrame& frame, const SourceInfo& info) {
  return PixelRows{frame.rgba.data(), size_t{info.width} * 4, 4, info.width, info.height};
}

// The file's bytes once written: mapped from the temporary file, or the
// memory they were collected in for standard output.
class WrittenBytes {
 public:
  ~WrittenBytes() {
    if (mapped_ != nullptr) {
      (void)munmap(mapped_, size_);
    }
  }
  bool Map(std::FILE* stream, size_t size, std::string* why) {
    // Bytes still in the stdio buffer are not in the file yet, so they are flushed before mapping;
    // ferror also catches a write that failed earlier on this stream.
    if (std::fflush(stream) != 0 || std::ferror(stream) != 0) {
      *why = std::string("cannot write the file: ") + std::strerror(errno);
      return false;
    }
    void* p = mmap(nullptr, size, PROT_READ, MAP_SHARED, fileno(stream), 0);
    if (p == MAP_FAILED) {
      *why = std::string("cannot read the written file back: ") + std::strerror(errno);
      return false;
    }
    // The members are set only after mmap has succeeded, so the destructor never unmaps a failed
    // mapping.
    mapped_ = p;
    size_ = size;
    return true;
  }
  // Lets the pages of the mapped file go: they are read back from the file
  // when touched again, so checking a long animation does not hold it all.
  void Release() const {
    if (mapped_ != nullptr) {
      (void)madvise(mapped_, size_, MADV_DONTNEED);
    }
  }
  std::vector<uint8_t>& memory() { return memory_; }
  // The mapping if there is one, otherwise the collected memory. Take the span only after the last
  // byte has been added: growing the vector may move its storage and leave an older span dangling.
  std::span<const uint8_t> bytes() const {
    return mapped_ != nullptr ? std::span<const uint8_t>(static_cast<const uint8_t*>(mapped_), size_)
                              : std::span<const uint8_t>(memory_);
  }

 private:
  void* mapped_ = nullptr;
  size_t size_ = 0;
  std::vector<uint8_t> memory_;
};

// Error sums over the whole file, all frames together. `alpha` is added to only when the plan has
// an alpha plane.
struct Fidelity {
  ErrorSum colour;
  ErrorSum alpha;
};

// Decodes every frame of `file` with the library and compares it with the
// source read again: RGB (and alpha) bytes for picture inputs, the planes
// for Y4M input. A failed decode is returned as its result code, a failed
// read of the source as kCodecSetupFailed with *why set.
int32_t DecodeAndCompare(const WrittenBytes& written, FrameSource* source, const Plan& plan,
                         Fidelity* fidelity, std::string* why) {
  std::span<const uint8_t> file = written.bytes();
  const SourceInfo& info = source->info();
  auto size = static_cast<int32_t>(file.size());
  DecoderHandle decoder(vellumDecCreate(file.data(), size));
  if (!decoder) {
    // *why is not set here, unlike for the source failures below that return the same code;
    // EncodeOne tells the two apart by whether *why is empty.
    return kCodecSetupFailed;
  }
  // The encode has already read the source to its end, so it has to start again at the first
  // frame.
  if (!source->Rewind(why)) {
    return kCodecSetupFailed;
  }
  auto width = static_cast<int32_t>(info.width);
  auto height = static_cast<int32_t>(info.height);
  int32_t format = info.yuv ? VELLUM_OUT_YUV_PLANAR : VELLUM_OUT_RGBA;
  size_t pixels = size_t{info.width} * info.height;
  std::vector<uint8_t> out;
  SourceFrame f;
  std::vector<uint8_t> planes;
  for (size_t k = 0; k < info.frames; ++k) {
    if (!source->Next(&f, why)) {
      return kCodecSetupFailed;
    }
    // Sized for the current frame: a 4x2 picture needs 8 + 2 + 2 = 12 bytes as 4:2:0 planes and 32
    // as RGBA. The request below takes out.data() after this, because a resize may move the
    // buffer.
    out.resize(info.yuv ? f.yuv.y.size() + f.yuv.u.size() + f.yuv.v.size() : pixels * 4);
    OutputBuffer request{out.data(), 0, width, height, format, 0};
    int32_t result =
        vellumDecodeImage(decoder.get(), file.data(), size, static_cast<int32_t>(k), &request);
    if (result != VELLUM_OK) {
      return result;
    }
    if (info.yuv) {
      // The planes are joined in Y, U, V order to line up byte for byte with the decoder's planar
      // output.
      planes = f.yuv.y;
      planes.insert(planes.end(), f.yuv.u.begin(), f.yuv.u.end());
      planes.insert(planes.end(), f.yuv.v.begin(), f.yuv.v.end());
      fidelity->colour.Add(planes, out, 0, 1, planes.size());
    } else {
      // Colour channels sit at offsets 0, 1 and 2 of each 4-byte pixel and share one sum. Alpha,
      // at offset 3, is kept apart so that the report and the lossless check can judge it
      // separately.
      for (size_t c = 0; c < 3; ++c) {
        fidelity->colour.Add(f.rgba, out, c, 4, pixels);
      }
      if (plan.alpha) {
        fidelity->alpha.Add(f.rgba, out, 3, 4, pixels);
      }
    }
    // Done after each frame, so the mapped pages held at once are about what one frame's decode
    // touches.
    written.Release();
  }
  return VELLUM_OK;
}

std::string DecibelText(double psnr) {
  // The PSNR is infinite when there is no error at all, which reads better as a word than as "inf
  // dB".
  if (std::isinf(psnr)) {
    return "exact";
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f dB", psnr);
  return text;
}

struct Failure {
  std::string subject;  // the file the line names
  std::string why;
};

// Always returns false, so a caller can record the failure and leave in one return statement.
bool Refuse(Failure* failure, const std::string& subject, std::string why) {
  failure->subject = subject;
  failure->why = std::move(why);
  return false;
}

// Encodes `inputs` into `output`; on success *report holds the report line.
bool EncodeOne(const EncodeArgs& args, const std::vector<std::string>& inputs,
               const std::string& output, bool progress_shown, std::string* report,
               Failure* failure) {
  Clock::time_point start = Clock::now();
  std::string why;
  // Tested before any source is opened, so a command that would overwrite its own input stops
  // without doing work.
  if (!CheckOutputIsNotAnInput(output, inputs, &why)) {
    return Refuse(failure, output, why);
  }
  ReadLimits limits;
  // 0 means the option was not given and leaves the default limit of ReadLimits in force.
  if (args.max_pixels != 0) {
    limits.max_pixels = args.max_pixels;
  }
  std::string failed;
  std::unique_ptr<FrameSource> source = OpenSources(inputs, limits, &failed, &why);
  if (!source) {
    return Refuse(failure, failed, why);
  }
  const SourceInfo& info = source->info();
  // From here on, failures of reading or coding name the first input, even when several pictures
  // make up one animation.
  const std::string& input = inputs[0];
  Plan plan;
  if (!MakePlan(args, info, &plan, &why)) {
    return Refuse(failure, input, why);
  }
  std::unique_ptr<ImageEncoder> encoder = ImageEncoder::Create(plan.image, &why);
  if (!encoder) {
    return Refuse(failure, input, why);
  }
  std::vector<std::string> kept;
  std::vector<std::string> notes = info.notes;
  // With --strip the metadata blocks never reach the encoder, and a note is left only if there was
  // something to drop. Records given with --info are added either way.
  if (args.strip) {
    if (!info.metadata.exif.empty() || !info.metadata.xmp.empty() || !info.metadata.icc.empty()) {
      notes.push_back("metadata stripped");
    }
  } else {
    notes.insert(notes.end(), info.metadata.lost.begin(), info.metadata.lost.end());
    if (!AddMetadata(info.metadata, encoder.get(), &kept, &notes, &why)) {
      return Refuse(failure, input, why);
    }
  }
  std::vector<std::vector<uint8_t>> bodies;
  PackImage records;
  if (std::string failed_info; !AddInfoRecords(args.infos, &bodies, &records, &failed_info, &why)) {
    return Refuse(failure, failed_info, why);
  }
  // These come after the input's own metadata, so a clash between the two shows up here, on the
  // user's record. When the encoder sets `limit`, the message adds the hint about --strip.
  for (const PackInfo& record : records.infos) {
    bool limit = false;
    if (!encoder->AddInfo(record.tag, record.body, &limit, &why, record.after_frame)) {
      return Refuse(failure, input,
                    "--info " + Hex(record.tag) + ": " + why +
                        (limit ? " (the input's metadata has one; --strip drops it)" : ""));
    }
  }

  // Frames are read, coded and let go one at a time.
  bool list_delays = args.delay || (info.kind != SourceKind::kGif && info.kind != SourceKind::kY4m);
  uint16_t list_delay = args.delay.value_or(kDefaultListDelay);
  Progress progress(!args.quiet && progress_shown, info.frames);
  SourceFrame frame;
  for (size_t k = 0; k < info.frames; ++k) {
    if (!source->Next(&frame, &why)) {
      return Refuse(failure, input, why);
    }
    // A still gets 0. Picture lists use --delay or the default, so three PNGs without the option
    // get 10 each, 0.1 s. GIF and Y4M frames keep their own delay unless --delay overrides it.
    uint16_t delay = plan.animated ? (list_delays ? list_delay : frame.delay) : 0;
    bool limit = false;
    bool ok = info.yuv ? encoder->AddPlanes(frame.yuv, delay, &limit, &why)
                       : encoder->AddFrame(RowsOf(frame, info), plan.alpha, delay, &limit, &why);
    if (!ok) {
      return Refuse(failure, input, why);
    }
    progress.Frame(k + 1);
  }
  // Frees the last frame's buffers, which would otherwise stay allocated through the finish and
  // the check.
  frame = SourceFrame();

  // Opened only once all frames are coded, so an unreadable input or a rejected frame never gets
  // as far as an output file.
  OutputFile out;
  if (!out.Open(output, &why)) {
    return Refuse(failure, output, why);
  }
  WrittenBytes written;
  size_t size = 0;
  // Bytes sent to standard output can be neither mapped back nor withdrawn, so they are collected
  // in memory and written after the check has passed.
  bool to_memory = output == "-";
  auto sink = [&](std::span<const uint8_t> data) {
    // The running total is the length that is later mapped or written, and it also gives the size
    // in the report.
    size += data.size();
    if (to_memory) {
      written.memory().insert(written.memory().end(), data.begin(), data.end());
      return true;
    }
    return std::fwrite(data.data(), 1, data.size(), out.stream()) == data.size();
  };
  ImageEncoder::FinishFailure finish_failure = ImageEncoder::FinishFailure::kEncoder;
  if (!encoder->Finish(sink, &finish_failure, &why)) {
    // Only a failed sink is a write error, and only then does errno describe it; for an encoder
    // failure, the encoder's own text in `why` is kept.
    if (finish_failure == ImageEncoder::FinishFailure::kSink) {
      why = std::string("cannot write the file: ") + std::strerror(errno);
    }
    return Refuse(failure, output, "not written: " + why);
  }
  // The encoder is finished with; its memory is released before the decoder needs its own.
  encoder.reset();
  if (!to_memory && !written.Map(out.stream(), size, &why)) {
    return Refuse(failure, output, "not written: " + why);
  }
  Fidelity fidelity;
  int32_t decoded = DecodeAndCompare(written, source.get(), plan, &fidelity, &why);
  if (decoded != VELLUM_OK) {
    return Refuse(failure, output,
                  "not written: " + (decoded == kCodecSetupFailed && !why.empty()
                                         ? "the input cannot be read again: " + why
                                         : "the decoder cannot decode the encoded file: " +
                                               ResultText(decoded)));
  }
  // Lossless coding of RGB planes and of alpha is a promise of exact bytes.
  const ImagePlan& p = plan.image;
  // Y4M planes are held to the same promise, since they are coded without conversion. Lossless RGB
  // input coded as YUV is not tested: the colour conversion rounds, so small differences are
  // expected there.
  if ((p.lossless && (p.rgb_planes || info.yuv) && fidelity.colour.squared != 0) ||
      (plan.alpha && p.lossless_alpha && fidelity.alpha.squared != 0)) {
    return Refuse(failure, output, "not written: the lossless encode does not decode to the input");
  }
  if (to_memory && std::fwrite(written.memory().data(), 1, size, out.stream()) != size) {
    return Refuse(failure, output, std::string("cannot write: ") + std::strerror(errno));
  }
  // Every failure above returns before this call, so only a file that passed the check is put in
  // place.
  if (!out.Commit(&why)) {
    return Refuse(failure, output, why);
  }
  if (args.quiet) {
    return true;
  }
  std::string frames =
      plan.animated ? "animated, " + std::to_string(info.frames) + " frames" : "still";
  std::string layout = p.rgb_planes ? "RGB planes" : p.chroma444 ? "4:4:4" : "4:2:0";
  // Lossless is tested first because the plan carries a CRF even then. An explicit CRF is shown
  // alone; otherwise the quality is shown with the CRF it was mapped to.
  std::string quality = p.lossless  ? "lossless"
                        : args.crf ? "CRF " + std::to_string(p.crf)
                                   : "quality " + std::to_string(args.quality.value_or(
                                                      kDefaultQuality)) +
                                         " (CRF " + std::to_string(p.crf) + ")";
  std::string alpha_text =
      plan.alpha ? ", alpha " + DecibelText(fidelity.alpha.Psnr()) : std::string();
  std::string kept_text;
  for (const std::string& k : kept) {
    // The first name opens the list and later ones follow a comma, as in "; kept EXIF, XMP".
    kept_text += (kept_text.empty() ? "; kept " : ", ") + k;
  }
  for (const std::string& n : notes) {
    kept_text += "; " + n;
  }
  // Averaged over all frames: a 1000x500 still of 125000 bytes is 1000000 bits over 500000 pixels,
  // 2.00 bits per pixel. The product is taken in double, so a long animation cannot overflow it.
  double bits = 8.0 * static_cast<double>(size) /
                (static_cast<double>(info.width) * info.height * static_cast<double>(info.frames));
  char line[512];
  std::snprintf(line, sizeof line, "%s: %zu bytes (%.2f bits/pixel), %ux%u %s %s, %s%s, %s; %s %s%s",
                output.c_str(), size, bits, info.width, info.height, SourceKindName(info.kind),
                frames.c_str(), layout.c_str(), plan.alpha ? " with alpha plane" : "",
                quality.c_str(), info.yuv ? "PSNR YUV" : "PSNR RGB",
                DecibelText(fidelity.colour.Psnr()).c_str(), alpha_text.c_str());
  char time[32];
  // Counted from the start of EncodeOne, so the time includes the decode check as well as the
  // encode.
  std::snprintf(time, sizeof time, "; %.2f s\n", Seconds(start));
  *report = line + kept_text + time;
  return true;
}

// DIR/NAME.vlm for input .../NAME.EXT.
std::string OutputInDirectory(const std::string& dir, const std::string& input) {
  size_t slash = input.rfind('/');
  std::string base = slash == std::string::npos ? input : input.substr(slash + 1);
  if (std::string ext = Extension(base); !ext.empty()) {
    // Drops the extension and its dot: "photo.png" has 9 characters, less 3 and 1 leaves "photo",
    // and with directory "out" the result is "out/photo.vlm".
    base.resize(base.size() - ext.size() - 1);
  }
  return dir + (dir.back() == '/' ? "" : "/") + base + ".vlm";
}

int EncodeEach(const EncodeArgs& args) {
  std::vector<std::string> outputs;
  std::map<std::string, size_t> first_with;  // two inputs may not share an output
  for (size_t i = 0; i < args.inputs.size(); ++i) {
    outputs.push_back(OutputInDirectory(args.output, args.inputs[i]));
    // emplace leaves an existing entry alone, so the map holds the first input for each output.
    // With a/x.png and b/x.jpg both giving x.vlm, input 0 owns the name and input 1 is refused in
    // the job.
    first_with.emplace(outputs.back(), i);
  }
  BatchOptions options;
  options.jobs = args.jobs;
  options.verb = "encoded";
  options.quiet = args.quiet;
  // The job captures locals by reference, which holds because RunBatch joins its threads before
  // returning. Both tables are complete by now and only read, so the workers need no lock for
  // them.
  return RunBatch(args.inputs, options, [&](size_t i, std::string* report, std::string* why) {
    if (size_t first = first_with.at(outputs[i]); first != i) {
      *why = outputs[i] + " is also the output of " + args.inputs[first] + "; rename one";
      return false;
    }
    Failure failure;
    // Each input becomes a file of its own, hence the one-element list. The progress line is off
    // because the batch runner draws its own.
    if (EncodeOne(args, {args.inputs[i]}, outputs[i], false, report, &failure)) {
      return true;
    }
    *why = failure.subject == args.inputs[i] ? failure.why : failure.subject + ": " + failure.why;
    return false;
  });
}

}  // namespace

const char* EncoderVersion() {
  return HevcEncoderVersion();
}

int RunEncode(const EncodeArgs& args) {
  if (args.each) {
    return EncodeEach(args);
  }
  std::string why;
  // Has to come before EncodeOne opens the output and before the report is printed, since both
  // concern standard output.
  if (args.output == "-" && !DivertStandardOutput(&why)) {
    return Fail(args.output, why, kExitFailure);
  }
  std::string report;
  Failure failure;
  if (!EncodeOne(args, args.inputs, args.output, true, &report, &failure)) {
    return Fail(failure.subject, failure.why, kExitFailure);
  }
  std::fputs(report.c_str(), stdout);
  return kExitOk;
}

}  // namespace vellum::tools
