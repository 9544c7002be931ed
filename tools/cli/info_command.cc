// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// `vellum info`: reads each file and prints its report.
#include <cstdio>

#include "cli/commands.h"
#include "cli/image_report.h"
#include "cli/info_output.h"
#include "cli/result_text.h"
#include "cli/usage.h"
#include "cli/vellum_input.h"

namespace vellum::tools {

namespace {

// The report of one file, or its failure line and status.
int ReportOne(const std::string& path, const InfoArgs& args, std::string* text) {
  std::vector<uint8_t> file;
  std::string why;
  if (int status = ReadVellumInput(path, args.max_input, &file, &why); status != kExitOk) {
    return Fail(path, why, status);
  }
  ImageReport report;
  int32_t result = GatherReport(path, file, &report);
  if (result == kCodecSetupFailed) {
    return Fail(path, CodecSetupText(report.header.width, report.header.height), result);
  }
  if (result != VELLUM_OK) {
    return Fail(path, "cannot read the image header: " + ResultText(result), result);
  }
  *text = args.json ? InfoJson(report) : InfoText(report);
  return kExitOk;
}

}  // namespace

int RunInfo(const InfoArgs& args) {
  // Every file is reported; the status is that of the first that failed.
  int status = kExitOk;
  bool several = args.files.size() > 1;
  bool first = true;
  if (args.json && several) {
    std::fputs("[\n", stdout);
  }
  for (const std::string& path : args.files) {
    std::string text;
    int result = ReportOne(path, args, &text);
    if (result != kExitOk) {
      status = status == kExitOk ? result : status;
      continue;
    }
    if (!first) {
      std::fputs(args.json ? ",\n" : "\n", stdout);
    }
    if (args.json && several) {
      text.pop_back();  // the newline goes after the separator
    }
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
    first = false;
  }
  if (args.json && several) {
    std::fputs("\n]\n", stdout);
  }
  return status;
}

}  // namespace vellum::tools
