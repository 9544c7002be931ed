// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Entry point of the vellum tool: parses the command line and runs a command.
#include <vellum/vellumDecoder.h>

#include <cstdio>

#include "cli/args.h"
#include "cli/commands.h"
#include "cli/usage.h"

namespace vellum::tools {

int Fail(const std::string& file, const std::string& what, int status) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s: %s\n", file.c_str(), what.c_str());
  return status;
}

namespace {

int Run(int argc, char** argv) {
  Args args;
  std::string why;
  if (!ParseArgs(argc, argv, &args, &why)) {
    std::fprintf(stderr, "vellum: %s\n\n%s", why.c_str(), UsageText());
    return kExitUsage;
  }
  switch (args.command) {
    case Command::kHelp:
      std::fputs(UsageText(), stdout);
      return kExitOk;
    case Command::kVersion:
      std::printf("vellum, decoder interface version %d\n", vellumDecGetVersion());
      return kExitOk;
    case Command::kInfo:
      return RunInfo(args.info);
    case Command::kDecode:
      return RunDecode(args.decode);
    case Command::kPack:
      return RunPack(args.pack);
    case Command::kEncode:
      return RunEncode(args.encode);
  }
  return kExitUsage;
}

}  // namespace

}  // namespace vellum::tools

int main(int argc, char** argv) {
  return vellum::tools::Run(argc, argv);
}
