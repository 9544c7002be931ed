// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Peak resident memory of a fresh process that decodes the 3840x2160 still
// to RGBA once, ours and the peer's (libavcodec + libyuv), beside the bound
// picture + output + 10% + baseline, where the baseline is the process's
// peak after loading its libraries and reading the file, before the decode
// starts. The benchmark program runs itself as the child, so the child holds
// nothing from earlier benchmarks.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "avcodec_peer.h"
#include "bench_files.h"
#include "peak_memory.h"
#include "ratio_reporter.h"
#include "reference/reference_decoder.h"
#include "vellum/vellumDecoder.h"

extern char** environ;

namespace vellum {
namespace {

constexpr char kChildFlag[] = "--peak-memory-child=";
constexpr char kStill[] = "photo_420_3840x2160.hevc";
constexpr int kWidth = 3840, kHeight = 2160;
constexpr double kPictureBytes = kWidth * kHeight * 3.0 / 2;
constexpr double kOutputBytes = kWidth * kHeight * 4.0;
constexpr double kMiB = 1024.0 * 1024.0;

long PeakKib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The child: prepares its input, takes the baseline, then decodes into an
// output buffer allocated but not touched beforehand (both sides write
// every byte of it) and prints "BASELINE PEAK" in KiB.
int PeakMemoryChild(const std::string& impl, const char* path) {
  const bench::Bytes stream = reference::ReadFile(path);
  const bool ours = impl == "vellum";
  bench::Bytes file;
  std::unique_ptr<bench::PaddedUnit> unit;
  if (ours) {
    file = bench::Pack(stream, kWidth, kHeight);
  } else {
    std::vector<bench::Bytes> units = reference::SplitAccessUnits(stream);
    if (units.size() != 1) return 1;
    unit = std::make_unique<bench::PaddedUnit>(units[0]);
  }
  const long baseline = PeakKib();
  std::unique_ptr<uint8_t[]> pixels(new uint8_t[static_cast<size_t>(kOutputBytes)]);
  bool ok = false;
  if (ours) {
    void* dec = vellumDecCreate(file.data(), static_cast<int32_t>(file.size()));
    OutputBuffer out = {pixels.get(), 0, kWidth, kHeight, VELLUM_OUT_RGBA, 0};
    ok = vellumDecodeImage(dec, file.data(), static_cast<int32_t>(file.size()), 0, &out) ==
         VELLUM_OK;
    vellumDecDestroy(dec);
  } else {
    bench::AvcodecPeer peer;
    ok = peer.Decode(*unit) && peer.Convert(VELLUM_OUT_RGBA, pixels.get());
  }
  std::printf("%ld %ld\n", baseline, PeakKib());
  return ok ? 0 : 1;
}

// Runs the child for impl; false when it could not run or failed.
bool MeasureChild(const std::string& impl, long* baselineKib, long* peakKib) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
  std::string self = "/proc/self/exe", flag = kChildFlag + impl, path = bench::FixturePath(kStill);
  char* argv[] = {self.data(), flag.data(), path.data(), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  std::string text;
  char buffer[256];
  ssize_t n = 0;
  while (spawned == 0 && (n = read(pipeFds[0], buffer, sizeof buffer)) > 0) text.append(buffer, n);
  close(pipeFds[0]);
  if (spawned != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return false;
  }
  return std::sscanf(text.c_str(), "%ld %ld", baselineKib, peakKib) == 2;
}

void PeakMemory(benchmark::State& state, const char* impl) {
  long baselineKib = 0, peakKib = 0;
  for (auto _ : state) {
    if (!MeasureChild(impl, &baselineKib, &peakKib)) {
      state.SkipWithError("the child process failed");
      return;
    }
  }
  const double baseline = baselineKib / 1024.0, peak = peakKib / 1024.0;
  const double needed = (kPictureBytes + kOutputBytes) / kMiB;
  const double bound = needed * 1.10 + baseline;
  state.counters[kBaselineMiB] = baseline;
  state.counters[kPeakMiB] = peak;
  state.counters[kPictureMiB] = kPictureBytes / kMiB;
  state.counters[kOutputMiB] = kOutputBytes / kMiB;
  state.counters[kBoundMiB] = bound;
  state.counters["peak_per_bound"] = peak / bound;
  state.counters["under_bound"] = peak <= bound ? 1 : 0;
}

BENCHMARK_CAPTURE(PeakMemory, vellum, "vellum")
    ->Name("peak_memory_2160p_still_rgba/vellum")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PeakMemory, avcodec_libyuv, "avcodec_libyuv")
    ->Name("peak_memory_2160p_still_rgba/avcodec_libyuv")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int RunPeakMemoryChild(int argc, char** argv) {
  const size_t n = std::strlen(kChildFlag);
  if (argc != 3 || std::strncmp(argv[1], kChildFlag, n) != 0) return -1;
  return PeakMemoryChild(argv[1] + n, argv[2]);
}

}  // namespace vellum
