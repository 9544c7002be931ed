// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The tool's usage text and exit statuses.
#ifndef VELLUM_TOOLS_CLI_USAGE_H_
#define VELLUM_TOOLS_CLI_USAGE_H_

#include <string>

namespace vellum::tools {

// Exit statuses: a failure reported by the decoder exits with its result
// code (2 to 7, and 8 when no decoder could be set up); failures of the tool
// itself (files, limits, pack refusing its inputs) with 1; usage errors with
// 64.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 64;

// The whole usage: every command's help and the exit statuses.
[[nodiscard]] std::string UsageText();

// The help of one command ("info", "decode", "pack", "encode"); null for
// another name.
[[nodiscard]] const char* CommandUsage(const std::string& command);

}  // namespace vellum::tools

#endif  // VELLUM_TOOLS_CLI_USAGE_H_
