// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The container walks over a 65,535-frame animation: asking every frame's
// delay, or whether it can be decoded, in order should cost about one pass
// in all. The peer of each case is that one pass: a single question about
// the last frame on a fresh context, which walks every frame once.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "ratio_reporter.h"
#include "support/container_writer.h"
#include "vellum/vellumDecoder.h"

namespace {

using vellum::test::ContainerWriter;
using vellum::test::HeaderFacts;

constexpr int kFrames = 65535;

// Frames of one payload byte each: the walks, not decoding, are measured.
const std::vector<uint8_t>& ManyFrames() {
  static const std::vector<uint8_t> file = [] {
    ContainerWriter w;
    w.Header(HeaderFacts::Animated(16, 16, kFrames));
    for (int k = 0; k < kFrames; ++k) w.Frame({static_cast<uint8_t>(k)}, static_cast<uint16_t>(k));
    return w.Bytes();
  }();
  return file;
}

// Asks `ask` of frames first, first + step, ... (count of them) on a fresh
// context each round; the context's creation is not timed.
template <typename Ask>
void AskFrames(benchmark::State& state, int32_t first, int32_t step, int32_t count,
               const Ask& ask) {
  const std::vector<uint8_t>& file = ManyFrames();
  const auto size = static_cast<int32_t>(file.size());
  for (auto _ : state) {
    state.PauseTiming();
    void* dec = vellumDecCreate(file.data(), size);
    state.ResumeTiming();
    int64_t sum = 0;
    for (int32_t j = 0; j < count; ++j) sum += ask(dec, file.data(), size, first + j * step);
    benchmark::DoNotOptimize(sum);
    state.PauseTiming();
    vellumDecDestroy(dec);
    state.ResumeTiming();
  }
  state.counters["frames"] = kFrames;
}

int64_t Delay(void* dec, const uint8_t* data, int32_t size, int32_t k) {
  int32_t delay = 0;
  return vellumGetDelayTime(dec, data, size, k, &delay) + delay;
}

int64_t CanDecode(void* dec, const uint8_t* data, int32_t size, int32_t k) {
  return vellumCanDecode(dec, data, size, k);
}

void BM_DelayOfEveryFrame(benchmark::State& state) {
  AskFrames(state, 0, 1, kFrames, Delay);
}
void BM_DelayOfTheLastFrame(benchmark::State& state) {
  AskFrames(state, kFrames - 1, 0, 1, Delay);
}
void BM_CanDecodeEveryFrame(benchmark::State& state) {
  AskFrames(state, 0, 1, kFrames, CanDecode);
}
void BM_CanDecodeTheLastFrame(benchmark::State& state) {
  AskFrames(state, kFrames - 1, 0, 1, CanDecode);
}
// Backwards, each question starts at the nearest frame mark before it.
void BM_CanDecodeEveryFrameBackwards(benchmark::State& state) {
  AskFrames(state, kFrames - 1, -1, kFrames, CanDecode);
}

// One pass plus a call of its own per frame (about as much again as the
// step over a one-byte frame).
constexpr double kAboutOnePass = 3.0;

const bool kRegistered = [] {
  BENCHMARK(BM_DelayOfEveryFrame)->Name("delay_65535_frames/vellum")->Unit(benchmark::kMillisecond);
  BENCHMARK(BM_DelayOfTheLastFrame)
      ->Name("delay_65535_frames/one_pass")
      ->Unit(benchmark::kMillisecond);
  BENCHMARK(BM_CanDecodeEveryFrame)
      ->Name("can_decode_65535_frames/vellum")
      ->Unit(benchmark::kMillisecond);
  BENCHMARK(BM_CanDecodeTheLastFrame)
      ->Name("can_decode_65535_frames/one_pass")
      ->Unit(benchmark::kMillisecond);
  BENCHMARK(BM_CanDecodeEveryFrameBackwards)
      ->Name("can_decode_65535_frames_backwards/vellum")
      ->Unit(benchmark::kMillisecond);
  vellum::AddRatioGoal({"delay_65535_frames", "vellum", "one_pass", kAboutOnePass});
  vellum::AddRatioGoal({"can_decode_65535_frames", "vellum", "one_pass", kAboutOnePass});
  return true;
}();

}  // namespace
