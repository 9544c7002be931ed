// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The container walks over a 65,535-frame animation: asking every frame's
// delay, or whether it can be decoded, should cost about one pass in all.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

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

template <typename Ask>
void AskEveryFrame(benchmark::State& state, const Ask& ask) {
  const std::vector<uint8_t>& file = ManyFrames();
  const auto size = static_cast<int32_t>(file.size());
  for (auto _ : state) {
    void* dec = vellumDecCreate(file.data(), size);
    int64_t sum = 0;
    for (int32_t k = 0; k < kFrames; ++k) sum += ask(dec, file.data(), size, k);
    benchmark::DoNotOptimize(sum);
    vellumDecDestroy(dec);
  }
  state.counters["frames"] = kFrames;
}

void BM_DelayOfEveryFrame(benchmark::State& state) {
  AskEveryFrame(state, [](void* dec, const uint8_t* data, int32_t size, int32_t k) {
    int32_t delay = 0;
    return vellumGetDelayTime(dec, data, size, k, &delay) + delay;
  });
}
BENCHMARK(BM_DelayOfEveryFrame)->Name("delay_of_every_frame_65535")->Unit(benchmark::kMillisecond);

void BM_CanDecodeEveryFrameBackwards(benchmark::State& state) {
  AskEveryFrame(state, [](void* dec, const uint8_t* data, int32_t size, int32_t k) {
    return vellumCanDecode(dec, data, size, kFrames - 1 - k);
  });
}
BENCHMARK(BM_CanDecodeEveryFrameBackwards)
    ->Name("can_decode_every_frame_backwards_65535")
    ->Unit(benchmark::kMillisecond);

}  // namespace
