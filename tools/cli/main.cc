// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Entry point of the vellum tool: parses the command line and runs a command.
#include <libavcodec/version.h>
#include <libyuv/version.h>
#include <vellum/vellumDecoder.h>

#include <csignal>
#include <cstdio>

#include "cli/args.h"
#include "cli/commands.h"
#include "cli/file_io.h"
#include "cli/usage.h"

namespace vellum::tools {

int Fail(const std::string& file, const std::string& what, int status) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s: %s\n", file.c_str(), what.c_str());
  return status;
}

namespace {

// The versions the tool reports: its own, the decoder interface's, and those
// of the libavcodec and libyuv headers the build used (the library links
// them; the tool cannot ask a statically linked copy at run time).
void PrintVersion() {
  std::printf("vellum %s, decoder interface version %d\n", VELLUM_PROJECT_VERSION,
              vellumDecGetVersion());
  std::printf("built with libavcodec %d.%d.%d and libyuv %d\n", LIBAVCODEC_VERSION_MAJOR,
              LIBAVCODEC_VERSION_MINOR, LIBAVCODEC_VERSION_MICRO, LIBYUV_VERSION);
  const char* encoder = EncoderVersion();
  std::printf("encode: %s\n", encoder != nullptr ? encoder : "not built (no libx265)");
}

int Run(int argc, char** argv) {
  Args args;
  std::string why;
  if (!ParseArgs(argc, argv, &args, &why)) {
    std::string command = argc > 1 ? argv[1] : "";
    std::string hint =
        CommandUsage(command) != nullptr ? "vellum " + command + " --help" : "vellum --help";
    std::fprintf(stderr, "vellum: %s\n(see '%s')\n", why.c_str(), hint.c_str());
    return kExitUsage;
  }
  switch (args.command) {
    case Command::kHelp:
      if (!args.help_command.empty()) {
        const char* text = CommandUsage(args.help_command);
        if (text == nullptr) {
          std::fprintf(stderr, "vellum: no command %s\n(see 'vellum --help')\n",
                       args.help_command.c_str());
          return kExitUsage;
        }
        std::printf("usage:\n%s", text);
        return kExitOk;
      }
      std::fputs(UsageText().c_str(), stdout);
      return kExitOk;
    case Command::kVersion:
      PrintVersion();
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
  // Writing past a file-size limit (ulimit -f) then fails with EFBIG instead
  // of ending the tool, so an unfinished output is removed and reported.
  (void)std::signal(SIGXFSZ, SIG_IGN);
  vellum::tools::RemoveTemporaryOutputsOnSignals();
  return vellum::tools::Run(argc, argv);
}
