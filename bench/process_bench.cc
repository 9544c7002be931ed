// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Process-level decoding: the wall time of a `vellum decode` process that
// decodes samples/photo.vlm to raw RGBA, from spawn to exit, and the peak
// resident memory of that process. Loading the library and everything it
// needs is part of both figures, which is what the choice of libavcodec build
// (lean or system) changes most.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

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

}  // namespace
