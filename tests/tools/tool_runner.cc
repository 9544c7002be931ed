// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// posix_spawn of the tool with captured output; scratch files.
#include "tool_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

// Starts the tool with its output and error sent to files in a scratch directory, waits for it,
// and reads the files back into a ToolRun. The child gets a rebuilt environment, so that a
// sanitizer report has an exit status of its own. Scratch directories are numbered children of one
// root, which is made on first use and deleted when static objects are destroyed. The counter and
// the file size limit belong to the whole process and are changed without a lock, so calls must
// come from one thread at a time.
extern char** environ;

namespace vellum::tools::testing {

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Sanitizer options of this process, with the fault status of the tool made
// distinct (later flags override earlier ones).
std::vector<std::string> ChildEnvironment() {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    // 13 and 14 are the lengths of the two prefixes with their equals signs. The inherited entries
    // are dropped because a second entry of the same name would leave it open which one the child
    // reads.
    if (std::strncmp(*e, "ASAN_OPTIONS=", 13) != 0 && std::strncmp(*e, "UBSAN_OPTIONS=", 14) != 0) {
      env.emplace_back(*e);
    }
  }
  const char* asan = std::getenv("ASAN_OPTIONS");
  const char* ubsan = std::getenv("UBSAN_OPTIONS");
  std::string code = "exitcode=" + std::to_string(kSanitizerExit);
  // An unset variable gives ":exitcode=86"; one set to "detect_leaks=0" gives
  // "detect_leaks=0:exitcode=86". Our setting has to stay last to win.
  env.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":" + code);
  env.push_back(std::string("UBSAN_OPTIONS=") + (ubsan ? ubsan : "") + ":" + code);
  return env;
}

// Owns the root directory. An empty root means that none was made, and nothing is deleted then.
// The removal takes an error_code because an exception must not leave a destructor.
struct Scratch {
  std::string root;
  int count = 0;
  ~Scratch() {
    if (!root.empty()) {
      std::error_code ignored;
      std::filesystem::remove_all(root, ignored);
    }
  }
};

Scratch& TheScratch() {
  static Scratch scratch;
  if (scratch.root.empty()) {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/vellum-tool-XXXXXX";
    // mkdtemp writes the unique name over the X's in the string itself. The root is stored only
    // after success, so a failed call leaves it empty and the next one tries again.
    if (mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("mkdtemp failed");
    }
    scratch.root = pattern;
  }
  return scratch;
}

}  // namespace

ToolRun RunTool(const std::vector<std::string>& args, const std::string& stdin_path,
                uint64_t file_size_limit, int terminate_after_ms) {
  std::string dir = ScratchDir();
  std::string out_path = dir + "/stdout";
  std::string err_path = dir + "/stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Plain files need no reader while the tool runs, whereas a full pipe would block it during the
  // wait below. Being regular files, they also count against `file_size_limit`.
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  // Without a path the child shares this process's standard input.
  if (!stdin_path.empty()) {
    posix_spawn_file_actions_addopen(&actions, 0, stdin_path.c_str(), O_RDONLY, 0);
  }
  std::vector<std::string> argv_storage = {VELLUM_TOOL_PATH};
  argv_storage.insert(argv_storage.end(), args.begin(), args.end());
  // The pointers lead into argv_storage, which must not grow or go away before the spawn. The
  // environment below is held the same way.
  std::vector<char*> argv;
  for (std::string& a : argv_storage) {
    argv.push_back(a.data());
  }
  argv.push_back(nullptr);
  std::vector<std::string> env_storage = ChildEnvironment();
  std::vector<char*> envp;
  for (std::string& e : env_storage) {
    envp.push_back(e.data());
  }
  envp.push_back(nullptr);
  pid_t pid = 0;
  ToolRun run;
  // The child inherits the limit it is spawned under; this process gets its
  // own back straight after.
  struct rlimit kept {};
  getrlimit(RLIMIT_FSIZE, &kept);
  if (file_size_limit > 0) {
    // Only the soft limit is lowered; the hard one stays, so the old value can be put back without
    // privileges.
    struct rlimit limited = kept;
    limited.rlim_cur = file_size_limit;
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  int rc = posix_spawn(&pid, VELLUM_TOOL_PATH, &actions, nullptr, argv.data(), envp.data());
  if (file_size_limit > 0) {
    setrlimit(RLIMIT_FSIZE, &kept);
  }
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number instead of setting errno. The result keeps exit_code -1
  // and signal 0, with the reason in err.
  if (rc != 0) {
    run.err = std::string("posix_spawn: ") + std::strerror(rc);
    return run;
  }
  // A tool that has already ended stays a zombie until wait4 collects it, so the signal cannot
  // reach another process that took over its pid.
  if (terminate_after_ms > 0) {
    usleep(static_cast<useconds_t>(terminate_after_ms) * 1000);
    kill(pid, SIGTERM);
  }
  int status = 0;
  struct rusage usage {};
  // Waits again when a signal interrupts the call. wait4 also reports the usage of this one child,
  // where getrusage would give the largest of all children so far.
  while (wait4(pid, &status, 0, &usage) < 0) {
  }
  run.max_rss_kb = usage.ru_maxrss;
  if (WIFEXITED(status)) {
    run.exit_code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    run.signal = WTERMSIG(status);
  }
  run.out = Slurp(out_path);
  run.err = Slurp(err_path);
  return run;
}

std::string ScratchDir() {
  Scratch& s = TheScratch();
  // The counter rises with each call, RunTool's own included, so a directory is not handed out
  // twice in one process.
  std::string dir = s.root + "/" + std::to_string(++s.count);
  std::filesystem::create_directories(dir);
  return dir;
}

std::string SamplePath(const std::string& name) {
  return std::string(VELLUM_SAMPLES_DIR) + "/" + name + ".vlm";
}

std::string StreamPath(const std::string& name) {
  return std::string(VELLUM_TEST_STREAMS_DIR) + "/" + name;
}

// A file that cannot be opened gives an empty vector, not an error, so callers check for emptiness
// where it matters.
std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

bool FileExists(const std::string& path) {
  return std::filesystem::exists(path);
}

}  // namespace vellum::tools::testing
