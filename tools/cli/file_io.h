// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Whole-file reading and writing for the tool's inputs and outputs.
#ifndef VELLUM_TOOLS_CLI_FILE_IO_H_
#define VELLUM_TOOLS_CLI_FILE_IO_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

namespace vellum::tools {

// The decoder takes sizes as int32, so no input may exceed 2^31 - 1 bytes.
inline constexpr size_t kMaxInputBytes = 0x7FFFFFFF;
// The VELLUM input size info and decode accept unless --max-input raises it.
inline constexpr size_t kDefaultMaxInputBytes = size_t{1} << 30;

// Reads all of `path` (at most `max_bytes`) into *data; "-" reads standard
// input. On failure *why says what went wrong ("cannot open: No such file or
// directory", "larger than ... bytes", ...).
[[nodiscard]] bool ReadWholeFile(const std::string& path, size_t max_bytes,
                                 std::vector<uint8_t>* data, std::string* why);

enum class ReadResult {
  kOk,
  kOtherFormat,  // the file's first bytes are not `magic`
  kTooLarge,     // more than max_bytes
  kFailed,       // opening or reading failed; *why says how
};

// ReadWholeFile for a format that starts with `magic`: the first bytes are
// read and compared before anything else, so another kind of file (a device,
// an endless pipe) costs at most a few bytes. A file shorter than `magic`
// whose bytes agree with it is read whole, for the caller to judge. A
// regular file larger than max_bytes is refused by its size, unread.
[[nodiscard]] ReadResult ReadFileOfFormat(const std::string& path, std::span<const uint8_t> magic,
                                          size_t max_bytes, std::vector<uint8_t>* data,
                                          std::string* why);

// One output file, written whole or not at all. Open() creates a temporary
// file in the output's directory; Commit() closes it and renames it over the
// output path. Until then the output path is untouched (an existing file keeps
// its bytes), and an output that is not committed, by a failure or by the
// object going away, is removed. A replaced file keeps its permissions, and
// a symbolic link stays, the file it names being replaced. An output that
// exists and is not a regular file (a device, a pipe) is written in place.
// "-" writes to standard output directly (the kept descriptor once it has
// been diverted).
class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  // False with *why set when the temporary file cannot be created.
  [[nodiscard]] bool Open(const std::string& path, std::string* why);
  // The stream to write to; valid between a successful Open() and Commit().
  [[nodiscard]] std::FILE* stream() const { return file_; }
  // Flushes and closes the stream and moves the file into place. False with
  // *why set when any write failed (the stream's error flag) or the close or
  // rename fails; nothing is left at the output path then.
  [[nodiscard]] bool Commit(std::string* why);

 private:
  void Discard();

  std::string path_;
  std::string temporary_;  // empty for standard output
  std::FILE* file_ = nullptr;
};

// Makes SIGINT, SIGTERM and SIGHUP remove the temporary files of the
// outputs being written before the tool ends by them (a signal already
// ignored stays ignored). Called once, before any output is opened.
void RemoveTemporaryOutputsOnSignals();

// Writes `data` to `path` through an OutputFile; "-" writes to standard
// output.
[[nodiscard]] bool WriteWholeFile(const std::string& path, std::span<const uint8_t> data,
                                  std::string* why);

// Refuses an output that is one of `inputs`: the same file (device and
// inode), whatever the names. An output that does not exist yet, and "-",
// pass. On refusal *why names the input.
[[nodiscard]] bool CheckOutputIsNotAnInput(const std::string& output,
                                           std::span<const std::string> inputs, std::string* why);

// Before data is written to standard output ("-o -"): keeps the data's
// descriptor aside and points descriptor 1 at standard error, so that the
// decoder library's messages on standard output, and the tool's own report
// lines, cannot mix with the data. OutputFile("-") then writes to the kept
// descriptor.
[[nodiscard]] bool DivertStandardOutput(std::string* why);

}  // namespace vellum::tools

#endif  // VELLUM_TOOLS_CLI_FILE_IO_H_
