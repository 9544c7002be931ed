// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Sequential animation decoding: every frame of a 30-frame 320x240 animation
// in order, each frame timed on its own, for vellumDecodeImage to RGBA, for
// libavcodec's decode alone and for libavcodec followed by libyuv. The
// counters give frames 1 and 29 and the mean frame (medians over the
// iterations), so the summary can show whether a late frame costs more
// beyond the decode than an early one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "avcodec_peer.h"
#include "bench_files.h"
#include "ratio_reporter.h"
#include "reference/reference_decoder.h"
#include "vellum/vellumDecoder.h"

namespace vellum::bench {
namespace {

constexpr char kAnimation[] = "anim_ponly_30f_320x240.hevc";
constexpr int kWidth = 320, kHeight = 240, kFrames = 30;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// Every frame's time in every iteration; reported as medians per frame.
class FrameTimes {
 public:
  FrameTimes() : times_(kFrames) {}
  // One pass over the frames in order, each timed, decodeFrame(k) decoding
  // frame k; sets the iteration's time. False, with the benchmark skipped,
  // when a frame fails.
  template <typename DecodeFrame>
  bool TimePass(benchmark::State& state, const DecodeFrame& decodeFrame) {
    double total = 0;
    for (int k = 0; k < kFrames; ++k) {
      const Clock::time_point start = Clock::now();
      const bool ok = decodeFrame(k);
      const double seconds = Seconds(start, Clock::now());
      if (!ok) {
        state.SkipWithError("decode failed");
        return false;
      }
      Add(k, seconds);
      total += seconds;
    }
    state.SetIterationTime(total);
    return true;
  }
  void Report(benchmark::State& state) {
    if (times_[0].empty()) return;
    double sum = 0;
    for (int k = 0; k < kFrames; ++k) sum += Median(k);
    state.counters[kFrame1Us] = Median(1);
    state.counters[kFrame29Us] = Median(29);
    state.counters[kMeanFrameUs] = sum / kFrames;
  }

 private:
  void Add(int frame, double seconds) { times_[frame].push_back(seconds * 1e6); }
  double Median(int frame) {
    std::vector<double>& t = times_[frame];
    std::nth_element(t.begin(), t.begin() + t.size() / 2, t.end());
    return t[t.size() / 2];
  }
  std::vector<std::vector<double>> times_;
};

std::vector<PaddedUnit> Units(const Bytes& stream) {
  std::vector<PaddedUnit> units;
  for (const Bytes& unit : reference::SplitAccessUnits(stream)) units.emplace_back(unit);
  return units;
}

// Checks, once and untimed, that every frame of ours in planar form equals
// libavcodec's picture of the same access unit.
std::string CheckAgainstPeer(void* dec, const Bytes& file, const std::vector<PaddedUnit>& units) {
  if (units.size() != kFrames) return "the animation does not have 30 access units";
  AvcodecPeer peer;
  Bytes planar(kWidth * kHeight * 3 / 2);
  for (int k = 0; k < kFrames; ++k) {
    OutputBuffer out = {planar.data(), 0, kWidth, kHeight, VELLUM_OUT_YUV_PLANAR, 0};
    if (vellumDecodeImage(dec, file.data(), static_cast<int32_t>(file.size()), k, &out) !=
        VELLUM_OK) {
      return "our decode of frame " + std::to_string(k) + " failed";
    }
    if (!peer.Decode(units[k])) return "peer's decode of frame " + std::to_string(k) + " failed";
    if (!peer.SamePicture(planar.data(), planar.size())) {
      return "frame " + std::to_string(k) + " differs from libavcodec's picture";
    }
  }
  return "";
}

void AnimationVellum(benchmark::State& state) {
  const Bytes file = Pack(Fixture(kAnimation), kWidth, kHeight);
  void* dec = vellumDecCreate(file.data(), static_cast<int32_t>(file.size()));
  const std::string failure = CheckAgainstPeer(dec, file, Units(Fixture(kAnimation)));
  if (!failure.empty()) {
    vellumDecDestroy(dec);
    state.SkipWithError(failure.c_str());
    return;
  }
  Bytes pixels(kWidth * kHeight * 4);
  OutputBuffer out = {pixels.data(), 0, kWidth, kHeight, VELLUM_OUT_RGBA, 0};
  FrameTimes times;
  for (auto _ : state) {
    const bool ok = times.TimePass(state, [&](int k) {
      const bool decoded = vellumDecodeImage(dec, file.data(), static_cast<int32_t>(file.size()), k,
                                             &out) == VELLUM_OK;
      benchmark::DoNotOptimize(pixels.data());
      return decoded;
    });
    if (!ok) break;
  }
  vellumDecDestroy(dec);
  times.Report(state);
}

// A new libavcodec context for each pass (the animation starts over, as
// ours does at frame 0); opening it is not timed.
void AnimationAvcodec(benchmark::State& state, bool convert) {
  const std::vector<PaddedUnit> units = Units(Fixture(kAnimation));
  if (units.size() != kFrames) {
    state.SkipWithError("the animation does not have 30 access units");
    return;
  }
  Bytes pixels(kWidth * kHeight * 4);
  FrameTimes times;
  for (auto _ : state) {
    AvcodecPeer peer;
    const bool ok = times.TimePass(state, [&](int k) {
      const bool decoded =
          peer.Decode(units[k]) && (!convert || peer.Convert(VELLUM_OUT_RGBA, pixels.data()));
      benchmark::DoNotOptimize(pixels.data());
      return decoded;
    });
    if (!ok) break;
  }
  times.Report(state);
}

BENCHMARK(AnimationVellum)
    ->Name("decode_30_frames_320x240_rgba/vellum")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(AnimationAvcodec, alone, false)
    ->Name("decode_30_frames_320x240_rgba/avcodec_alone")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(AnimationAvcodec, libyuv, true)
    ->Name("decode_30_frames_320x240_rgba/avcodec_libyuv")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vellum::bench
