// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// `vellum info`: reads a file and prints its report.
#include <cstdio>

#include "cli/commands.h"
#include "cli/file_io.h"
#include "cli/image_report.h"
#include "cli/info_output.h"
#include "cli/result_text.h"
#include "cli/usage.h"

namespace vellum::tools {

int RunInfo(const InfoArgs& args) {
  std::vector<uint8_t> file;
  std::string why;
  if (!ReadWholeFile(args.file, kMaxInputBytes, &file, &why)) {
    return Fail(args.file, why, kExitFailure);
  }
  ImageReport report;
  int32_t result = GatherReport(args.file, file, &report);
  if (result == kCodecSetupFailed) {
    return Fail(args.file, ResultText(result), result);
  }
  if (result != VELLUM_OK) {
    return Fail(args.file, "cannot read the image header: " + ResultText(result), result);
  }
  std::string text = args.json ? InfoJson(report) : InfoText(report);
  std::fputs(text.c_str(), stdout);
  return kExitOk;
}

}  // namespace vellum::tools
