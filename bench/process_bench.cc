// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Process-level decoding: the wall time of a `vellum decode` process that
// decodes samples/photo.vlm to raw RGBA, from spawn to exit, and the peak
// resident memory of that process. Loading the library and everything it
// needs is part of both figures, which is what the choice of libavcodec build
// (lean or system) changes most.
// Batch decoding: one `vellum decode` of 50 pictures into a directory, on
// four cores, with -j 4 against -j 1.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_files.h"

extern char** environ;

namespace {

// Runs argv to completion with standard output and error discarded and
// returns its peak resident memory in KiB; -1 when it cannot be started or
// exits unsuccessfully.
long RunQuietly(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return -1;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? usage.ru_maxrss : -1;
}

void BM_ProcessDecodePhoto(benchmark::State& state) {
  const std::string out = "/tmp/vellum_bench_photo_" + std::to_string(getpid()) + ".rgba";
  const std::vector<std::string> args = {VELLUM_TOOL_PATH, "decode",
                                         VELLUM_SAMPLES_DIR "/photo.vlm", "--raw", "rgba",
                                         "-o", out};
  long peakKib = 0;
  for (auto _ : state) {
    const long kib = RunQuietly(args);
    if (kib < 0) {
      state.SkipWithError("vellum decode failed");
      break;
    }
    if (kib > peakKib) peakKib = kib;
  }
  state.counters["peak_MiB"] = static_cast<double>(peakKib) / 1024.0;
  std::remove(out.c_str());
}
BENCHMARK(BM_ProcessDecodePhoto)
    ->Name("process_decode_photo/vellum")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// 50 VELLUM files of a 1920x1080 photo, written once per run of the program.
const std::vector<std::string>& BatchInputs() {
  static const std::vector<std::string> inputs = [] {
    std::vector<std::string> paths;
    const vellum::bench::Bytes file =
        vellum::bench::Pack(vellum::bench::Fixture("photo_420_1920x1080.hevc"), 1920, 1080);
    if (file.empty()) return paths;
    const std::string dir = "/tmp/vellum_bench_batch_" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    for (int i = 0; i < 50; ++i) {
      paths.push_back(dir + "/photo" + std::to_string(i) + ".vlm");
      std::FILE* f = std::fopen(paths.back().c_str(), "wb");
      if (f == nullptr) return std::vector<std::string>{};
      std::fwrite(file.data(), 1, file.size(), f);
      std::fclose(f);
    }
    return paths;
  }();
  return inputs;
}

// Decodes the 50 files to PNG with -j `jobs`, the tool held to CPUs 0 to 3
// (it inherits this process's affinity while it runs).
void BatchDecode(benchmark::State& state, int jobs) {
  const std::vector<std::string>& inputs = BatchInputs();
  if (inputs.empty()) {
    state.SkipWithError("cannot write the batch inputs");
    return;
  }
  const std::string out = "/tmp/vellum_bench_batch_out_" + std::to_string(getpid()) + "/";
  std::vector<std::string> args = {VELLUM_TOOL_PATH, "decode", "-j",
                                   std::to_string(jobs), "-o", out};
  args.insert(args.end(), inputs.begin(), inputs.end());
  cpu_set_t kept;
  cpu_set_t four;
  CPU_ZERO(&four);
  for (int cpu = 0; cpu < 4; ++cpu) CPU_SET(cpu, &four);
  if (sched_getaffinity(0, sizeof kept, &kept) != 0 || sched_setaffinity(0, sizeof four, &four) != 0) {
    state.SkipWithError("cannot hold the tool to four CPUs");
    return;
  }
  for (auto _ : state) {
    if (RunQuietly(args) < 0) {
      state.SkipWithError("vellum decode failed");
      break;
    }
  }
  (void)sched_setaffinity(0, sizeof kept, &kept);
  std::filesystem::remove_all(out);
}
// The one-job run is the peer: the summary's ratio is the -j 4 time over it.
void BM_BatchDecodeFourJobs(benchmark::State& state) {
  BatchDecode(state, 4);
}
void BM_BatchDecodeOneJob(benchmark::State& state) {
  BatchDecode(state, 1);
}
BENCHMARK(BM_BatchDecodeFourJobs)
    ->Name("batch_decode_50x1080p_on_4_cpus/vellum")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatchDecodeOneJob)
    ->Name("batch_decode_50x1080p_on_4_cpus/one_job")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
