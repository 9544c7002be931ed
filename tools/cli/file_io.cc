// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Chunked file reading with a size cap, and output files written to a
// temporary name and renamed into place.
#include "cli/file_io.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vellum::tools {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { (void)std::fclose(f); }  // read side: nothing to flush
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Through std::error_code, which is safe in the batch runner's threads where
// strerror is not.
std::string ErrnoText(const char* what) {
  return std::string(what) + ": " + std::error_code(errno, std::generic_category()).message();
}

// The descriptor that data for "-" goes to: 1, or the copy of the original
// standard output once it has been diverted.
int data_descriptor = STDOUT_FILENO;

// The permissions a newly created file gets (0666 less the umask), which
// mkstemp's 0600 is widened to. umask can only be read by setting it, so it is
// read once; every file the tool creates goes through OutputFile.
mode_t CreationMode() {
  static const mode_t mode = [] {
    mode_t mask = umask(0);
    (void)umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
  }();
  return mode;
}

// "dir/.name.XXXXXX" beside "dir/name": the same directory, so that the
// rename stays on one file system and replaces the output in one step.
std::string TemporaryTemplate(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  return dir + "." + base + ".XXXXXX";
}

// The temporary files being written, for a signal handler to remove: one
// slot per open OutputFile (the batch runner has at most 1024 workers, each
// with one). Lock-free atomic pointers are safe to read in a handler.
constexpr size_t kTemporarySlots = 1024;
std::atomic<const char*> live_temporaries[kTemporarySlots];
static_assert(std::atomic<const char*>::is_always_lock_free);

void Track(const char* name) {
  for (std::atomic<const char*>& slot : live_temporaries) {
    const char* empty = nullptr;
    if (slot.compare_exchange_strong(empty, name)) {
      return;
    }
  }
}

void Untrack(const char* name) {
  for (std::atomic<const char*>& slot : live_temporaries) {
    const char* expected = name;
    if (slot.compare_exchange_strong(expected, nullptr)) {
      return;
    }
  }
}

extern "C" void RemoveTemporariesAndEnd(int signal_number) {
  for (std::atomic<const char*>& slot : live_temporaries) {
    if (const char* name = slot.load(); name != nullptr) {
      (void)unlink(name);
    }
  }
  (void)std::signal(signal_number, SIG_DFL);
  (void)std::raise(signal_number);
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

OutputFile::~OutputFile() {
  Discard();
}

void OutputFile::Discard() {
  if (file_ != nullptr) {
    (void)std::fclose(file_);  // abandoned: what it held is thrown away
    file_ = nullptr;
  }
  if (!temporary_.empty()) {
    (void)unlink(temporary_.c_str());
    Untrack(temporary_.c_str());  // after the unlink: a signal between them finds nothing
    temporary_.clear();
  }
}

void RemoveTemporaryOutputsOnSignals() {
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction old {};
    if (sigaction(signal_number, nullptr, &old) == 0 && old.sa_handler != SIG_IGN) {
      (void)std::signal(signal_number, RemoveTemporariesAndEnd);
    }
  }
}

bool OutputFile::Open(const std::string& path, std::string* why) {
  Discard();
  path_ = path;
  if (path == "-") {
    int fd = dup(data_descriptor);
    file_ = fd < 0 ? nullptr : fdopen(fd, "wb");
    if (file_ == nullptr) {
      *why = ErrnoText("cannot write to standard output");
      if (fd >= 0) {
        (void)close(fd);
      }
      return false;
    }
    return true;
  }
  struct stat existing {};
  bool exists = stat(path.c_str(), &existing) == 0;
  if (exists && !S_ISREG(existing.st_mode)) {
    // A device or a pipe (/dev/null, a FIFO) is written in place: it cannot
    // be replaced by a file, and must not be.
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) {
      *why = ErrnoText("cannot open the file");
      return false;
    }
    return true;
  }
  // A symbolic link stays as it is; the file it names is replaced, and a
  // replaced file keeps its permissions.
  if (struct stat link {}; exists && lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr), &std::free);
    if (real) {
      path_ = real.get();
    }
  }
  std::string name = TemporaryTemplate(path_);
  int fd = mkstemp(name.data());
  if (fd < 0) {
    *why = ErrnoText("cannot create the file");
    return false;
  }
  temporary_ = name;
  Track(temporary_.c_str());
  mode_t mode = exists ? static_cast<mode_t>(existing.st_mode & 07777) : CreationMode();
  if (fchmod(fd, mode) != 0 || (file_ = fdopen(fd, "wb")) == nullptr) {
    *why = ErrnoText("cannot create the file");
    (void)close(fd);
    Discard();
    return false;
  }
  return true;
}

bool OutputFile::Commit(std::string* why) {
  if (file_ == nullptr) {
    *why = "internal error: the output file is not open";
    return false;
  }
  bool ok = std::fflush(file_) == 0 && std::ferror(file_) == 0;
  int error = errno;
  if (std::fclose(file_) != 0 && ok) {
    error = errno;
    ok = false;
  }
  file_ = nullptr;
  if (!ok) {
    errno = error != 0 ? error : EIO;
    *why = ErrnoText(path_ == "-" ? "cannot write to standard output" : "cannot write the file");
    Discard();
    return false;
  }
  if (!temporary_.empty()) {
    if (std::rename(temporary_.c_str(), path_.c_str()) != 0) {
      *why = ErrnoText("cannot put the file in place");
      Discard();
      return false;
    }
    Untrack(temporary_.c_str());  // after the rename, as in Discard
    temporary_.clear();
  }
  return true;
}

bool CheckOutputIsNotAnInput(const std::string& output, std::span<const std::string> inputs,
                             std::string* why) {
  struct stat out {};
  if (output == "-" || stat(output.c_str(), &out) != 0) {
    return true;  // nothing there yet: it cannot be an input
  }
  for (const std::string& input : inputs) {
    struct stat in {};
    bool known = input == "-" ? fstat(STDIN_FILENO, &in) == 0 : stat(input.c_str(), &in) == 0;
    if (known && SameFile(in, out)) {
      *why = "the output is the input " + input + "; it would be replaced (choose another -o)";
      return false;
    }
  }
  return true;
}

bool DivertStandardOutput(std::string* why) {
  std::fflush(stdout);
  int kept = dup(STDOUT_FILENO);
  if (kept < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
    *why = ErrnoText("cannot set standard output aside");
    return false;
  }
  data_descriptor = kept;
  return true;
}

ReadResult ReadFileOfFormat(const std::string& path, std::span<const uint8_t> magic,
                            size_t max_bytes, std::vector<uint8_t>* data, std::string* why) {
  bool standard_input = path == "-";
  FilePtr f(standard_input ? fdopen(dup(STDIN_FILENO), "rb") : std::fopen(path.c_str(), "rb"));
  if (!f) {
    *why = ErrnoText("cannot open the file");
    return ReadResult::kFailed;
  }
  auto too_large = [&] {
    *why = "the file is larger than " + std::to_string(max_bytes) + " bytes";
    return ReadResult::kTooLarge;
  };
  struct stat st {};
  if (fstat(fileno(f.get()), &st) == 0 && S_ISREG(st.st_mode) &&
      static_cast<uint64_t>(st.st_size) > max_bytes) {
    return too_large();
  }
  std::vector<uint8_t> bytes(magic.size());
  size_t got = std::fread(bytes.data(), 1, bytes.size(), f.get());
  bytes.resize(got);
  if (!std::equal(bytes.begin(), bytes.end(), magic.begin())) {
    return ReadResult::kOtherFormat;
  }
  bool more = got == magic.size();  // a short read: the file ended, or failed
  // Reads in growing steps, and at most one byte past the limit.
  size_t chunk = 1 << 16;
  while (more) {
    if (bytes.size() > max_bytes) {
      return too_large();
    }
    size_t old = bytes.size();
    size_t step = std::min(chunk - 1, max_bytes - old) + 1;
    bytes.resize(old + step);
    got = std::fread(bytes.data() + old, 1, step, f.get());
    bytes.resize(old + got);
    more = got == step;
    chunk = std::min<size_t>(chunk * 2, size_t{1} << 26);
  }
  if (std::ferror(f.get())) {
    *why = ErrnoText("cannot read the file");
    return ReadResult::kFailed;
  }
  if (bytes.size() > max_bytes) {
    return too_large();
  }
  *data = std::move(bytes);
  return ReadResult::kOk;
}

bool ReadWholeFile(const std::string& path, size_t max_bytes, std::vector<uint8_t>* data,
                   std::string* why) {
  return ReadFileOfFormat(path, {}, max_bytes, data, why) == ReadResult::kOk;
}

bool WriteWholeFile(const std::string& path, std::span<const uint8_t> data, std::string* why) {
  OutputFile out;
  if (!out.Open(path, why)) {
    return false;
  }
  (void)std::fwrite(data.data(), 1, data.size(), out.stream());  // Commit sees any error
  return out.Commit(why);
}

}  // namespace vellum::tools
