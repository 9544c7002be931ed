// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The additional-info records that pack and encode take from --info.
#ifndef VELLUM_TOOLS_CLI_INFO_RECORDS_H_
#define VELLUM_TOOLS_CLI_INFO_RECORDS_H_

#include "cli/args.h"
#include "pack/container_writer.h"

namespace vellum::tools {

// Reads the body of every record in `infos` into *bodies, which must outlive
// *image, and adds the records to image->infos. Fails with the file's name
// in *failed and the reason in *why.
[[nodiscard]] bool AddInfoRecords(const std::vector<InfoArg>& infos,
                                  std::vector<std::vector<uint8_t>>* bodies, PackImage* image,
                                  std::string* failed, std::string* why);

}  // namespace vellum::tools

#endif  // VELLUM_TOOLS_CLI_INFO_RECORDS_H_
