// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Sequential animation decoding: every frame of a 30-frame 320x240 animation
// in order, each frame timed on its own, for vellumDecodeImage to RGBA, for
// libavcodec's decode alone and for libavcodec followed by libyuv. The
// counters give frames 1 and 29 and the mean frame, and for ours and
// libavcodec + libyuv the same beyond the pure decode, so the summary shows
// whether a late frame costs more beyond the decode than an early one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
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

// The median of a list of times, which it reorders.
double Median(std::vector<double>* times) {
  const auto middle = times->begin() + static_cast<ptrdiff_t>(times->size() / 2);
  std::nth_element(times->begin(), middle, times->end());
  return *middle;
}

// Times every frame of one pass in order, decodeFrame(k) decoding frame k;
// false when a frame fails.
template <typename DecodeFrame>
bool TimeFrames(const DecodeFrame& decodeFrame, std::array<double, kFrames>* seconds) {
  for (int k = 0; k < kFrames; ++k) {
    const Clock::time_point start = Clock::now();
    const bool ok = decodeFrame(k);
    (*seconds)[k] = Seconds(start, Clock::now());
    if (!ok) return false;
  }
  return true;
}

// Per-frame times of the passes of a benchmark and, where a pass of
// libavcodec's decode alone follows each timed pass, each frame's time
// beyond the pure decode of the same frame in the same iteration (so that a
// change in the machine's load between benchmarks does not enter it).
// Reported as medians over the iterations, in microseconds.
class FrameTimes {
 public:
  FrameTimes() : times_(kFrames), beyond_(kFrames) {}

  // One timed pass, which sets the iteration's time, then the untimed pure
  // decode of pureUnits unless it is null, restarted on the same context
  // each time as ours is. False, with the benchmark skipped, when a frame
  // fails.
  template <typename DecodeFrame>
  bool TimePass(benchmark::State& state, const DecodeFrame& decodeFrame,
                const std::vector<PaddedUnit>* pureUnits) {
    std::array<double, kFrames> pass{}, pure{};
    bool ok = TimeFrames(decodeFrame, &pass);
    double total = 0;
    for (double s : pass) total += s;
    state.SetIterationTime(total);
    if (ok && pureUnits) {
      state.PauseTiming();
      pure_.Restart();
      ok = TimeFrames([&](int k) { return pure_.Decode((*pureUnits)[k]); }, &pure);
      state.ResumeTiming();
    }
    if (!ok) {
      state.SkipWithError("decode failed");
      return false;
    }
    for (int k = 0; k < kFrames; ++k) {
      times_[k].push_back(pass[k] * 1e6);
      if (pureUnits) beyond_[k].push_back((pass[k] - pure[k]) * 1e6);
    }
    return true;
  }

  void Report(benchmark::State& state) {
    if (times_[0].empty()) return;
    state.counters[kFrame1Us] = Median(&times_[1]);
    state.counters[kFrame29Us] = Median(&times_[29]);
    state.counters[kMeanFrameUs] = MeanOfMedians(&times_);
    if (beyond_[0].empty()) return;
    state.counters[kBeyond1Us] = Median(&beyond_[1]);
    state.counters[kBeyond29Us] = Median(&beyond_[29]);
    state.counters[kBeyondMeanUs] = MeanOfMedians(&beyond_);
  }

 private:
  static double MeanOfMedians(std::vector<std::vector<double>>* frames) {
    double sum = 0;
    for (std::vector<double>& times : *frames) sum += Median(&times);
    return sum / kFrames;
  }
  std::vector<std::vector<double>> times_, beyond_;
  AvcodecPeer pure_;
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
  const std::vector<PaddedUnit> units = Units(Fixture(kAnimation));
  Bytes pixels(kWidth * kHeight * 4);
  OutputBuffer out = {pixels.data(), 0, kWidth, kHeight, VELLUM_OUT_RGBA, 0};
  FrameTimes times;
  for (auto _ : state) {
    const bool ok = times.TimePass(
        state,
        [&](int k) {
          const bool decoded =
              vellumDecodeImage(dec, file.data(), static_cast<int32_t>(file.size()), k, &out) ==
              VELLUM_OK;
          benchmark::DoNotOptimize(pixels.data());
          return decoded;
        },
        &units);
    if (!ok) break;
  }
  vellumDecDestroy(dec);
  times.Report(state);
}

// One libavcodec context, restarted for each pass (the animation starts
// over, as ours does at frame 0, with libavcodec's buffers kept).
void AnimationAvcodec(benchmark::State& state, bool convert) {
  const std::vector<PaddedUnit> units = Units(Fixture(kAnimation));
  if (units.size() != kFrames) {
    state.SkipWithError("the animation does not have 30 access units");
    return;
  }
  Bytes pixels(kWidth * kHeight * 4);
  FrameTimes times;
  AvcodecPeer peer;
  for (auto _ : state) {
    peer.Restart();
    const bool ok = times.TimePass(
        state,
        [&](int k) {
          const bool decoded =
              peer.Decode(units[k]) && (!convert || peer.Convert(VELLUM_OUT_RGBA, pixels.data()));
          benchmark::DoNotOptimize(pixels.data());
          return decoded;
        },
        convert ? &units : nullptr);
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
