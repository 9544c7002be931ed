// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Reading a VELLUM input for info and decode, bounded by its format.
#ifndef VELLUM_TOOLS_CLI_VELLUM_INPUT_H_
#define VELLUM_TOOLS_CLI_VELLUM_INPUT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vellum::tools {

// Reads `path` ("-": standard input) whole into *file. Returns kExitOk, or
// the exit status with *why set: a file that does not start with "VELLUM" is
// refused after its first bytes as "not a VELLUM file" (status
// VELLUM_ERR_CORRUPT, what the decoder gives such data), one above
// `max_bytes` with a line naming the limit and --max-input (status 1), and a
// file that cannot be opened or read with status 1.
[[nodiscard]] int ReadVellumInput(const std::string& path, size_t max_bytes,
                                  std::vector<uint8_t>* file, std::string* why);

}  // namespace vellum::tools

#endif  // VELLUM_TOOLS_CLI_VELLUM_INPUT_H_
