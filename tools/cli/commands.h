// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The tool's commands; each returns the process exit status.
#ifndef VELLUM_TOOLS_CLI_COMMANDS_H_
#define VELLUM_TOOLS_CLI_COMMANDS_H_

#include "cli/args.h"

namespace vellum::tools {

[[nodiscard]] int RunInfo(const InfoArgs& args);
[[nodiscard]] int RunDecode(const DecodeArgs& args);
[[nodiscard]] int RunPack(const PackArgs& args);
[[nodiscard]] int RunEncode(const EncodeArgs& args);

// The HEVC encoder library's version; null when encode was not built.
[[nodiscard]] const char* EncoderVersion();

// Prints "<file>: <what>" to standard error; returns `status`.
int Fail(const std::string& file, const std::string& what, int status);

}  // namespace vellum::tools

#endif  // VELLUM_TOOLS_CLI_COMMANDS_H_
