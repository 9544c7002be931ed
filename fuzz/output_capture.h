// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Captures what the library writes on standard output and standard error during a call, and
// checks that it is nothing but the library's own fixed lines.
#ifndef VELLUM_FUZZ_OUTPUT_CAPTURE_H_
#define VELLUM_FUZZ_OUTPUT_CAPTURE_H_

#include <sanitizer/common_interface_defs.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "fuzz_check.h"

namespace vellum::fuzz {

// While alive, descriptors 1 and 2 go to temporary files; the sanitizers keep reporting on the
// original standard error. Not nestable.
class OutputCapture {
 public:
  OutputCapture() {
    Files& files = SharedFiles();
    std::fflush(stdout);
    std::fflush(stderr);
    for (int i = 0; i < 2; ++i) {
      saved_[i] = dup(i + 1);
      if (files.fd[i] < 0) continue;
      if (ftruncate(files.fd[i], 0) != 0) continue;
      lseek(files.fd[i], 0, SEEK_SET);
      dup2(files.fd[i], i + 1);
    }
  }
  ~OutputCapture() { Restore(); }
  OutputCapture(const OutputCapture&) = delete;
  OutputCapture& operator=(const OutputCapture&) = delete;

  // Restores the descriptors and checks the captured text: standard output may hold only
  // "pData or pOutBuf is null", "dec codec init unsuccessful" and "decode error" lines,
  // standard error only "Error while decoding frame " lines.
  void CheckOnlyDesignedLines() {
    Restore();
    const bool ok =
        OnlyLines(out_, {"pData or pOutBuf is null", "dec codec init unsuccessful",
                         "decode error"}) &&
        OnlyLines(err_, {"Error while decoding frame "});
    if (!ok) std::fprintf(stderr, "stdout:\n%s\nstderr:\n%s\n", out_.c_str(), err_.c_str());
    Check(ok, "standard output or error holds more than the library's lines");
  }

 private:
  struct Files {
    int fd[2] = {-1, -1};
  };

  // Two temporary files for the whole run; the sanitizers report on a copy of the original
  // standard error, so a report during a capture is not lost.
  static Files& SharedFiles() {
    static Files files = [] {
      Files f;
      const int err = dup(2);
      __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<intptr_t>(err)));
      for (int i = 0; i < 2; ++i) {
        std::FILE* file = std::tmpfile();
        f.fd[i] = file ? dup(fileno(file)) : -1;
        if (file) std::fclose(file);
      }
      return f;
    }();
    return files;
  }

  void Restore() {
    if (restored_) return;
    restored_ = true;
    std::fflush(stdout);
    std::fflush(stderr);
    Files& files = SharedFiles();
    std::string* text[2] = {&out_, &err_};
    for (int i = 0; i < 2; ++i) {
      if (saved_[i] >= 0) {
        dup2(saved_[i], i + 1);
        close(saved_[i]);
      }
      if (files.fd[i] < 0) continue;
      lseek(files.fd[i], 0, SEEK_SET);
      char chunk[4096];
      ssize_t got;
      while ((got = read(files.fd[i], chunk, sizeof(chunk))) > 0) {
        text[i]->append(chunk, static_cast<size_t>(got));
      }
    }
  }

  static bool OnlyLines(const std::string& text, std::initializer_list<const char*> allowed) {
    size_t at = 0;
    while (at < text.size()) {
      const size_t end = text.find('\n', at);
      if (end == std::string::npos) return false;
      const std::string line = text.substr(at, end - at);
      bool known = false;
      for (const char* a : allowed) known = known || line == a;
      if (!known) return false;
      at = end + 1;
    }
    return true;
  }

  int saved_[2] = {-1, -1};
  bool restored_ = false;
  std::string out_;
  std::string err_;
};

}  // namespace vellum::fuzz

#endif  // VELLUM_FUZZ_OUTPUT_CAPTURE_H_
