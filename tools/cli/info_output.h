// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The two forms of `vellum info` output: text for people, JSON for scripts.
#ifndef VELLUM_TOOLS_CLI_INFO_OUTPUT_H_
#define VELLUM_TOOLS_CLI_INFO_OUTPUT_H_

#include <string>

#include "cli/image_report.h"

namespace vellum::tools {

[[nodiscard]] std::string InfoText(const ImageReport& report);
[[nodiscard]] std::string InfoJson(const ImageReport& report);

}  // namespace vellum::tools

#endif  // VELLUM_TOOLS_CLI_INFO_OUTPUT_H_
