// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The tool's VELLUM input: magic first, then the rest up to a limit.
#include "cli/vellum_input.h"

#include <vellum/vellumDecoder.h>

#include "cli/file_io.h"
#include "cli/usage.h"
#include "pack/container_layout.h"

namespace vellum::tools {

int ReadVellumInput(const std::string& path, size_t max_bytes, std::vector<uint8_t>* file,
                    std::string* why) {
  switch (ReadFileOfFormat(path, kMagic, max_bytes, file, why)) {
    case ReadResult::kOk:
      return kExitOk;
    case ReadResult::kOtherFormat:
      *why = "not a VELLUM file (it does not start with \"VELLUM\")";
      return VELLUM_ERR_CORRUPT;
    case ReadResult::kTooLarge:
      *why += ", this tool's input limit (--max-input BYTES raises it, up to " +
              std::to_string(kMaxInputBytes) + ")";
      return kExitFailure;
    case ReadResult::kFailed:
      break;
  }
  return kExitFailure;
}

}  // namespace vellum::tools
