// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// `vellum encode` in a tool built without libx265, libjpeg or giflib.
#include "cli/commands.h"
#include "cli/usage.h"

namespace vellum::tools {

int RunEncode(const EncodeArgs&) {
  return Fail("vellum encode",
              "this tool was built without libx265, libjpeg or giflib; install them "
              "(scripts/install-deps.sh encode) and build again",
              kExitFailure);
}

const char* EncoderVersion() {
  return nullptr;
}

}  // namespace vellum::tools
