// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The gdk-pixbuf loader on a still image whose frame follows a long run of small info records,
// fed in 4 KiB writes (as gdk-pixbuf reads files) against the same file in one write. The
// loader's checks walk that run again and again; the ratio staying flat from 50,000 to 800,000
// records shows the total staying linear in the file size.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "pixbuf_loader.h"
#include "reference/reference_decoder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// photo.vlm with `records` five-byte info records between its header and the rest.
Bytes SmallSegmentFile(int records) {
  const Bytes photo = vellum::reference::ReadFile(std::string(VELLUM_SAMPLES_DIR) + "/photo.vlm");
  Bytes file(photo.begin(), photo.begin() + 21);
  const uint8_t record[5] = {0x01, 0x01, 0x01, 0x00, 0x00};  // tag 0x0101, 1 byte of body
  for (int i = 0; i < records; ++i) file.insert(file.end(), record, record + 5);
  file.insert(file.end(), photo.begin() + 21, photo.end());
  return file;
}

void NoSize(int*, int*, gpointer) {}
void NoPrepared(GdkPixbuf*, GdkPixbufAnimation*, gpointer) {}
void CountUpdate(GdkPixbuf*, int, int, int, int, gpointer data) {
  ++*static_cast<int*>(data);
}

void Load(benchmark::State& state, int records, size_t chunk) {
  const Bytes file = SmallSegmentFile(records);
  GdkPixbufModule module;
  std::memset(&module, 0, sizeof module);
  fill_vtable(&module);
  for (auto _ : state) {
    int updates = 0;
    gpointer ctx = module.begin_load(NoSize, NoPrepared, CountUpdate, &updates, nullptr);
    bool ok = true;
    for (size_t pos = 0; ok && pos < file.size(); pos += chunk) {
      const size_t n = std::min(chunk, file.size() - pos);
      ok = module.load_increment(ctx, file.data() + pos, static_cast<guint>(n), nullptr);
    }
    ok = module.stop_load(ctx, nullptr) && ok;
    if (!ok || updates != 1) {
      state.SkipWithError("load failed");
      break;
    }
  }
}

void Register(const std::string& name, int records, size_t chunk) {
  benchmark::RegisterBenchmark(name.c_str(), [records, chunk](benchmark::State& state) {
    Load(state, records, chunk);
  })->Unit(benchmark::kMillisecond);
}

// Cases pixbuf_loader_small_segments_<N>k, ours in 4 KiB writes, the peer in one write.
const bool registered = [] {
  for (int records : {50000, 200000, 800000}) {
    const std::string name = "pixbuf_loader_small_segments_" + std::to_string(records / 1000) + "k";
    Register(name + "/vellum", records, 4096);
    Register(name + "/one_write", records, SIZE_MAX);
  }
  return true;
}();

}  // namespace
