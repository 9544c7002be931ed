// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Reading --info bodies into container records.
#include "cli/info_records.h"

#include "cli/file_io.h"
#include "pack/container_layout.h"

namespace vellum::tools {

bool AddInfoRecords(const std::vector<InfoArg>& infos, std::vector<std::vector<uint8_t>>* bodies,
                    PackImage* image, std::string* failed, std::string* why) {
  bodies->assign(infos.size(), {});
  for (size_t i = 0; i < infos.size(); ++i) {
    const InfoArg& info = infos[i];
    if (!ReadWholeFile(info.file, kMaxInfoBody, &(*bodies)[i], why)) {
      *failed = info.file;
      return false;
    }
    image->infos.push_back(PackInfo{info.tag, (*bodies)[i], info.after_frame});
  }
  return true;
}

}  // namespace vellum::tools
