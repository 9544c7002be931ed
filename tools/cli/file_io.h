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

// Reads all of `path` (at most `max_bytes`) into *data; "-" reads standard
// input. On failure *why says what went wrong ("cannot open: No such file or
// directory", "larger than ... bytes", ...).
[[nodiscard]] bool ReadWholeFile(const std::string& path, size_t max_bytes,
                                 std::vector<uint8_t>* data, std::string* why);

// Writes `data` to `path`, replacing it; "-" writes to standard output.
[[nodiscard]] bool WriteWholeFile(const std::string& path, std::span<const uint8_t> data,
                                  std::string* why);

// Opens `path` for writing, replacing it; "-" gives a stream on standard
// output (the kept descriptor once it has been diverted). Null with errno set
// on failure.
[[nodiscard]] std::FILE* OpenForWriting(const std::string& path);

// Before data is written to standard output ("-o -"): keeps the data's
// descriptor aside and points descriptor 1 at standard error, so that the
// decoder library's messages on standard output, and the tool's own report
// lines, cannot mix with the data. WriteWholeFile("-") then writes to the
// kept descriptor.
[[nodiscard]] bool DivertStandardOutput(std::string* why);

}  // namespace vellum::tools

#endif  // VELLUM_TOOLS_CLI_FILE_IO_H_
