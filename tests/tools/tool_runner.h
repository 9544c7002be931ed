// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Running the built vellum tool from tests, and the files around it.
#ifndef VELLUM_TESTS_TOOLS_TOOL_RUNNER_H_
#define VELLUM_TESTS_TOOLS_TOOL_RUNNER_H_

#include <cstdint>
#include <string>
#include <vector>

namespace vellum::tools::testing {

// Exit status a sanitizer reports a fault with in the tool (set through
// ASAN_OPTIONS and UBSAN_OPTIONS), kept apart from the tool's own statuses.
inline constexpr int kSanitizerExit = 86;

struct ToolRun {
  int exit_code = -1;  // -1 when the tool did not exit normally
  int signal = 0;      // the signal that ended it, if one did
  std::string out;
  std::string err;
  long max_rss_kb = 0;  // peak resident memory of the tool, in KiB
};

// Runs the tool with `args` and waits for it; its standard output and error
// are captured whole. Standard input reads `stdin_path` when one is given.
// A `file_size_limit` above 0 runs it under that limit (bytes, as ulimit -f);
// a `terminate_after_ms` above 0 sends it SIGTERM that long after its start.
ToolRun RunTool(const std::vector<std::string>& args, const std::string& stdin_path = "",
                uint64_t file_size_limit = 0, int terminate_after_ms = 0);

// A fresh directory for one test's files, removed with its contents when the
// process ends.
std::string ScratchDir();

std::string SamplePath(const std::string& name);  // samples/NAME.vlm
std::string StreamPath(const std::string& name);  // the streams fixture directory

std::vector<uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
bool FileExists(const std::string& path);

}  // namespace vellum::tools::testing

#endif  // VELLUM_TESTS_TOOLS_TOOL_RUNNER_H_
