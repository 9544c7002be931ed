// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Whole-decode benchmarks: vellumDecodeImage against libavcodec plus libyuv
// doing the same work directly, sequential animation decoding, and the peak
// memory of a 3840x2160 decode.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}
#include <libyuv/convert_argb.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "reference/reference_decoder.h"
#include "support/container_writer.h"
#include "vellum/vellumDecoder.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Fixture(const char* name) {
  return vellum::reference::ReadFile(std::string(VELLUM_FIXTURES_DIR) + "/" + name);
}

// A container file of the stream's access units, one frame each.
Bytes Pack(const Bytes& stream, int width, int height) {
  const std::vector<Bytes> units = vellum::reference::SplitAccessUnits(stream);
  vellum::test::ContainerWriter w;
  if (units.size() == 1) {
    w.Header(vellum::test::HeaderFacts::Still(width, height));
  } else {
    w.Header(
        vellum::test::HeaderFacts::Animated(width, height, static_cast<uint16_t>(units.size())));
  }
  for (const Bytes& unit : units) w.Frame(unit, 4);
  return w.Bytes();
}

// The peer: libavcodec fed whole access units on one open context, then
// libyuv's I420ToABGR (RGBA byte order) into a packed buffer.
class AvcodecPeer {
 public:
  AvcodecPeer() {
    ctx_ = avcodec_alloc_context3(avcodec_find_decoder(AV_CODEC_ID_HEVC));
    ctx_->thread_count = 1;
    avcodec_open2(ctx_, nullptr, nullptr);
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
  }
  ~AvcodecPeer() {
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    avcodec_free_context(&ctx_);
  }

  // Decodes one access unit and converts its picture; false when none came.
  bool DecodeToRgba(const Bytes& unit, uint8_t* rgba) {
    padded_.assign(unit.begin(), unit.end());
    padded_.resize(unit.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    packet_->data = padded_.data();
    packet_->size = static_cast<int>(unit.size());
    if (avcodec_send_packet(ctx_, packet_) < 0) return false;
    if (avcodec_receive_frame(ctx_, frame_) < 0) return false;
    libyuv::I420ToABGR(frame_->data[0], frame_->linesize[0], frame_->data[1], frame_->linesize[1],
                       frame_->data[2], frame_->linesize[2], rgba, frame_->width * 4, frame_->width,
                       frame_->height);
    av_frame_unref(frame_);
    return true;
  }

 private:
  AVCodecContext* ctx_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  Bytes padded_;
};

void BM_StillToRgba_vellum(benchmark::State& state) {
  const Bytes file = Pack(Fixture("photo_420_1920x1080.hevc"), 1920, 1080);
  void* dec = vellumDecCreate(file.data(), static_cast<int32_t>(file.size()));
  Bytes pixels(1920 * 1080 * 4);
  OutputBuffer out = {pixels.data(), 0, 1920, 1080, VELLUM_OUT_RGBA, 0};
  for (auto _ : state) {
    if (vellumDecodeImage(dec, file.data(), static_cast<int32_t>(file.size()), 0, &out) !=
        VELLUM_OK) {
      state.SkipWithError("decode failed");
      break;
    }
    benchmark::DoNotOptimize(pixels.data());
  }
  vellumDecDestroy(dec);
  state.counters["Mpix/s"] =
      benchmark::Counter(1920.0 * 1080.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_StillToRgba_vellum)
    ->Name("decode_still_1080p_rgba/vellum")
    ->Unit(benchmark::kMillisecond);

void BM_StillToRgba_avcodecLibyuv(benchmark::State& state) {
  const Bytes unit = vellum::reference::SplitAccessUnits(Fixture("photo_420_1920x1080.hevc"))[0];
  AvcodecPeer peer;
  Bytes pixels(1920 * 1080 * 4);
  for (auto _ : state) {
    if (!peer.DecodeToRgba(unit, pixels.data())) {
      state.SkipWithError("decode failed");
      break;
    }
    benchmark::DoNotOptimize(pixels.data());
  }
  state.counters["Mpix/s"] =
      benchmark::Counter(1920.0 * 1080.0, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_StillToRgba_avcodecLibyuv)
    ->Name("decode_still_1080p_rgba/avcodec_libyuv")
    ->Unit(benchmark::kMillisecond);

// Every frame of a 30-frame animation in order; the time per frame is the
// iteration time divided by 30 (reported as frames/s).
void BM_Animation30_vellum(benchmark::State& state) {
  const Bytes file = Pack(Fixture("anim_ponly_30f_320x240.hevc"), 320, 240);
  void* dec = vellumDecCreate(file.data(), static_cast<int32_t>(file.size()));
  Bytes pixels(320 * 240 * 4);
  OutputBuffer out = {pixels.data(), 0, 320, 240, VELLUM_OUT_RGBA, 0};
  for (auto _ : state) {
    for (int32_t k = 0; k < 30; ++k) {
      if (vellumDecodeImage(dec, file.data(), static_cast<int32_t>(file.size()), k, &out) !=
          VELLUM_OK) {
        state.SkipWithError("decode failed");
        break;
      }
    }
    benchmark::DoNotOptimize(pixels.data());
  }
  vellumDecDestroy(dec);
  state.counters["frames/s"] =
      benchmark::Counter(30, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Animation30_vellum)
    ->Name("decode_30_frames_320x240_rgba/vellum")
    ->Unit(benchmark::kMillisecond);

void BM_Animation30_avcodecLibyuv(benchmark::State& state) {
  const std::vector<Bytes> units =
      vellum::reference::SplitAccessUnits(Fixture("anim_ponly_30f_320x240.hevc"));
  Bytes pixels(320 * 240 * 4);
  for (auto _ : state) {
    AvcodecPeer peer;  // the sequence starts over, as the animation does
    for (const Bytes& unit : units) {
      if (!peer.DecodeToRgba(unit, pixels.data())) {
        state.SkipWithError("decode failed");
        break;
      }
    }
    benchmark::DoNotOptimize(pixels.data());
  }
  state.counters["frames/s"] =
      benchmark::Counter(30, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Animation30_avcodecLibyuv)
    ->Name("decode_30_frames_320x240_rgba/avcodec_libyuv")
    ->Unit(benchmark::kMillisecond);

// Peak resident memory of a child process that decodes the 3840x2160 still
// once, minus that of a child that only loaded the file: the memory the
// decode itself needs, in MiB. Reported beside the same figure for the peer.
template <typename Decode>
double PeakMiB(const Decode& decode) {
  auto childPeak = [&](bool run) {
    pid_t pid = fork();
    if (pid == 0) {
      if (run) decode();
      rusage usage{};
      getrusage(RUSAGE_SELF, &usage);
      // The child hands its peak (KiB) back in a file named after its pid.
      std::FILE* f = std::fopen(("/tmp/vellum_peak_" + std::to_string(getpid())).c_str(), "w");
      if (f) {
        std::fprintf(f, "%ld\n", usage.ru_maxrss);
        std::fclose(f);
      }
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const std::string path = "/tmp/vellum_peak_" + std::to_string(pid);
    long kib = 0;
    if (std::FILE* f = std::fopen(path.c_str(), "r")) {
      if (std::fscanf(f, "%ld", &kib) != 1) kib = 0;
      std::fclose(f);
    }
    std::remove(path.c_str());
    return static_cast<double>(kib);
  };
  return (childPeak(true) - childPeak(false)) / 1024.0;
}

void BM_PeakMemory3840x2160(benchmark::State& state) {
  const Bytes stream = Fixture("photo_420_3840x2160.hevc");
  const Bytes file = Pack(stream, 3840, 2160);
  const Bytes unit = vellum::reference::SplitAccessUnits(stream)[0];
  double ours = 0;
  double peer = 0;
  for (auto _ : state) {
    ours = PeakMiB([&] {
      Bytes pixels(3840 * 2160 * 4);
      void* dec = vellumDecCreate(file.data(), static_cast<int32_t>(file.size()));
      OutputBuffer out = {pixels.data(), 0, 3840, 2160, VELLUM_OUT_RGBA, 0};
      (void)vellumDecodeImage(dec, file.data(), static_cast<int32_t>(file.size()), 0, &out);
      vellumDecDestroy(dec);
    });
    peer = PeakMiB([&] {
      Bytes pixels(3840 * 2160 * 4);
      AvcodecPeer p;
      (void)p.DecodeToRgba(unit, pixels.data());
    });
  }
  state.counters["vellum_MiB"] = ours;
  state.counters["peer_MiB"] = peer;
  state.counters["ratio"] = peer > 0 ? ours / peer : 0;
}
BENCHMARK(BM_PeakMemory3840x2160)
    ->Name("peak_memory_2160p_still")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
