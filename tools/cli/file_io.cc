// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Chunked file reading with a size cap, and file writing.
#include "cli/file_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <unistd.h>

namespace vellum::tools {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { (void)std::fclose(f); }  // read side: nothing to flush
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

std::string ErrnoText(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}

// The descriptor that data for "-" goes to: 1, or the copy of the original
// standard output once it has been diverted.
int data_descriptor = STDOUT_FILENO;

bool WriteToDescriptor(int fd, std::span<const uint8_t> data, std::string* why) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      *why = ErrnoText("cannot write to standard output");
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::FILE* OpenForWriting(const std::string& path) {
  if (path != "-") {
    return std::fopen(path.c_str(), "wb");
  }
  int fd = dup(data_descriptor);
  std::FILE* f = fd < 0 ? nullptr : fdopen(fd, "wb");
  if (f == nullptr && fd >= 0) {
    (void)close(fd);
  }
  return f;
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

bool ReadWholeFile(const std::string& path, size_t max_bytes, std::vector<uint8_t>* data,
                   std::string* why) {
  bool standard_input = path == "-";
  FilePtr f(standard_input ? fdopen(dup(STDIN_FILENO), "rb") : std::fopen(path.c_str(), "rb"));
  if (!f) {
    *why = ErrnoText("cannot open the file");
    return false;
  }
  std::vector<uint8_t> bytes;
  constexpr size_t kChunk = 1 << 16;
  for (;;) {
    size_t old = bytes.size();
    if (old > max_bytes) {
      *why = "the file is larger than " + std::to_string(max_bytes) + " bytes";
      return false;
    }
    bytes.resize(old + kChunk);
    size_t got = std::fread(bytes.data() + old, 1, kChunk, f.get());
    bytes.resize(old + got);
    if (got < kChunk) {
      if (std::ferror(f.get())) {
        *why = ErrnoText("cannot read the file");
        return false;
      }
      break;
    }
  }
  if (bytes.size() > max_bytes) {
    *why = "the file is larger than " + std::to_string(max_bytes) + " bytes";
    return false;
  }
  *data = std::move(bytes);
  return true;
}

bool WriteWholeFile(const std::string& path, std::span<const uint8_t> data, std::string* why) {
  if (path == "-") {
    return WriteToDescriptor(data_descriptor, data, why);
  }
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) {
    *why = ErrnoText("cannot create the file");
    return false;
  }
  bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  if (!ok) {
    *why = ErrnoText("cannot write the file");
  }
  if (std::fclose(f) != 0 && ok) {
    *why = ErrnoText("cannot write the file");
    ok = false;
  }
  return ok;
}

}  // namespace vellum::tools
