// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Fixture reading and container packing for the benchmarks.
#include "bench_files.h"

#include "reference/reference_decoder.h"
#include "support/container_writer.h"

namespace vellum::bench {

// Reads fixture streams from a directory fixed at compile time and wraps a stream's access units
// in an in-memory container. Pack splits the stream first, because the number of units decides
// which header goes ahead of the frames.
std::string FixturePath(const char* name) {
  return std::string(VELLUM_FIXTURES_DIR) + "/" + name;
}

Bytes Fixture(const char* name) {
  return reference::ReadFile(FixturePath(name));
}

Bytes Pack(const Bytes& stream, int width, int height, bool is444) {
  const std::vector<Bytes> units = reference::SplitAccessUnits(stream);
  const uint32_t flags = is444 ? test::kFlag444 : 0;
  const auto w = static_cast<uint32_t>(width);
  const auto h = static_cast<uint32_t>(height);
  test::ContainerWriter writer;
  if (units.size() == 1) {
    writer.Header(test::HeaderFacts::Still(w, h, flags));
  } else {
    // The count is cast to 16 bits, so it matches the frames written for up to 65535 units.
    writer.Header(test::HeaderFacts::Animated(w, h, static_cast<uint16_t>(units.size()), flags));
  }
  for (const Bytes& unit : units) writer.Frame(unit, 4);
  return writer.Bytes();
}

}  // namespace vellum::bench
