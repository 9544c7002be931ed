// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Still decodes: vellumDecodeImage to RGBA and RGB24 beside libavcodec's
// decode of the same access unit alone and libavcodec followed by libyuv's
// converter, at 1080p 4:2:0, 1080p 4:4:4 and 2160p 4:2:0.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

extern "C" {
#include <libavutil/frame.h>
}

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "avcodec_peer.h"
#include "bench_files.h"
#include "bench_registry.h"
#include "ratio_reporter.h"
#include "reference/reference_decoder.h"
#include "vellum/vellumDecoder.h"

namespace vellum::bench {
namespace {

struct StillCase {
  const char* name;
  const char* file;
  int width, height;
  bool is444;
};

constexpr StillCase kStills[] = {
    {"1080p_420", "photo_420_1920x1080.hevc", 1920, 1080, false},
    {"1080p_444", "photo_444_1920x1080.hevc", 1920, 1080, true},
    {"2160p_420", "photo_420_3840x2160.hevc", 3840, 2160, false},
};

struct OutFormat {
  const char* name;
  int32_t format;
  int bytes;
};

constexpr OutFormat kFormats[] = {{"rgba", VELLUM_OUT_RGBA, 4}, {"rgb24", VELLUM_OUT_RGB24, 3}};

// Our converters and libyuv's round differently (ours with 8-bit
// coefficients, libyuv's with 6-bit ones), so a channel may differ by this
// much; a wrong matrix, chroma siting or plane shows as far larger errors.
constexpr int kChannelTolerance = 3;

// The stream of a case as each side reads it.
struct StillInputs {
  explicit StillInputs(const StillCase& c)
      : stream(Fixture(c.file)),
        file(Pack(stream, c.width, c.height, c.is444)),
        unit(Unit(stream)) {}
  static Bytes Unit(const Bytes& stream) {
    std::vector<Bytes> units = reference::SplitAccessUnits(stream);
    return units.size() == 1 ? units[0] : Bytes();
  }
  Bytes stream, file;
  PaddedUnit unit;
};

size_t PixelCount(const StillCase& c) {
  return static_cast<size_t>(c.width) * static_cast<size_t>(c.height);
}

int32_t DecodeOurs(void* dec, const Bytes& file, int width, int height, int32_t format,
                   uint8_t* pixels) {
  OutputBuffer out = {pixels, 0, width, height, format, 0};
  return vellumDecodeImage(dec, file.data(), static_cast<int32_t>(file.size()), 0, &out);
}

// Checks, once and untimed, that our decoder and the peer see the same
// picture: our planar output equals libavcodec's planes byte for byte, and
// our `format` output, written over a filled buffer, is within the rounding
// tolerance of libyuv's conversion everywhere (alpha exactly 255). Returns
// the failure, or an empty string; *maxDiff receives the largest channel
// difference.
std::string CheckAgainstPeer(const StillCase& c, const OutFormat& f, const StillInputs& in,
                             int* maxDiff) {
  void* dec = vellumDecCreate(in.file.data(), static_cast<int32_t>(in.file.size()));
  if (!dec) return "vellumDecCreate failed";
  const size_t pixels = PixelCount(c);
  Bytes planar(c.is444 ? 3 * pixels : pixels + pixels / 2);
  Bytes ours(pixels * f.bytes, 0x5A);
  const bool decoded =
      DecodeOurs(dec, in.file, c.width, c.height, VELLUM_OUT_YUV_PLANAR, planar.data()) ==
          VELLUM_OK &&
      DecodeOurs(dec, in.file, c.width, c.height, f.format, ours.data()) == VELLUM_OK;
  vellumDecDestroy(dec);
  if (!decoded) return "our decode failed";

  AvcodecPeer peer;
  Bytes theirs(ours.size());
  if (!peer.Decode(in.unit) || !peer.Convert(f.format, theirs.data())) return "peer failed";
  if (peer.picture()->width != c.width || peer.picture()->height != c.height) {
    return "peer's size differs";
  }
  if (!peer.SamePicture(planar.data(), planar.size())) {
    return "planar output differs from libavcodec's picture";
  }
  *maxDiff = 0;
  for (size_t k = 0; k < ours.size(); ++k) {
    if (f.bytes == 4 && k % 4 == 3) {
      if (ours[k] != 255) return "alpha not opaque at byte " + std::to_string(k);
      continue;
    }
    *maxDiff = std::max(*maxDiff, std::abs(ours[k] - theirs[k]));
  }
  if (*maxDiff > kChannelTolerance) {
    return "output differs from libyuv's by " + std::to_string(*maxDiff);
  }
  return "";
}

long MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// The pixel rate, and the page faults per decode since `faultsBefore`: a
// decode that maps fresh memory each time pays for it in faults.
void SetCounters(benchmark::State& state, const StillCase& c, long faultsBefore) {
  state.counters["Mpixel/s"] = benchmark::Counter(static_cast<double>(PixelCount(c)) / 1e6,
                                                  benchmark::Counter::kIsIterationInvariantRate);
  state.counters["faults/decode"] = benchmark::Counter(
      static_cast<double>(MinorFaults() - faultsBefore), benchmark::Counter::kAvgIterations);
}

void StillVellum(benchmark::State& state, const StillCase& c, const OutFormat& f) {
  const StillInputs in(c);
  int maxDiff = 0;
  const std::string failure = CheckAgainstPeer(c, f, in, &maxDiff);
  if (!failure.empty()) {
    state.SkipWithError(failure.c_str());
    return;
  }
  void* dec = vellumDecCreate(in.file.data(), static_cast<int32_t>(in.file.size()));
  Bytes pixels(PixelCount(c) * f.bytes);
  // One decode before timing, for ours and the peers alike: the first
  // decode of a fresh decoder sets up libavcodec's picture pool, which the
  // steady state does not pay for.
  if (DecodeOurs(dec, in.file, c.width, c.height, f.format, pixels.data()) != VELLUM_OK) {
    state.SkipWithError("decode failed");
    vellumDecDestroy(dec);
    return;
  }
  const long faults = MinorFaults();
  for (auto _ : state) {
    if (DecodeOurs(dec, in.file, c.width, c.height, f.format, pixels.data()) != VELLUM_OK) {
      state.SkipWithError("decode failed");
      break;
    }
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
  SetCounters(state, c, faults);
  vellumDecDestroy(dec);
  state.counters["max_diff_to_libyuv"] = maxDiff;
}

// What a peer does after libavcodec's decode of the access unit (send
// packet, receive frame).
enum class PeerWork {
  kNothing,   // the decode alone
  kLibyuv,    // libyuv's conversion into the output
  kWriteOnly  // a memset of the output's bytes: the least any decoder that
              // writes this output pays beyond the decode
};

struct Peer {
  const char* name;
  PeerWork work;
};

const Peer kPeers[] = {
    {"avcodec_alone", PeerWork::kNothing},
    {"avcodec_libyuv", PeerWork::kLibyuv},
    {"avcodec_write_floor", PeerWork::kWriteOnly},
};

void StillAvcodec(benchmark::State& state, const StillCase& c, const OutFormat& f,
                  PeerWork work) {
  const StillInputs in(c);
  AvcodecPeer peer;
  Bytes pixels(PixelCount(c) * f.bytes);
  auto decode = [&] {
    if (!peer.Decode(in.unit)) return false;
    if (work == PeerWork::kLibyuv) return peer.Convert(f.format, pixels.data());
    if (work == PeerWork::kWriteOnly) {
      std::memset(pixels.data(), peer.picture()->data[0][0], pixels.size());
    }
    return true;
  };
  if (!decode()) {
    state.SkipWithError("decode failed");
    return;
  }
  const long faults = MinorFaults();
  for (auto _ : state) {
    if (!decode()) {
      state.SkipWithError("decode failed");
      break;
    }
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
  SetCounters(state, c, faults);
}

}  // namespace
}  // namespace vellum::bench

namespace vellum {

void RegisterStillDecodeBenchmarks() {
  for (const bench::StillCase& c : bench::kStills) {
    for (const bench::OutFormat& f : bench::kFormats) {
      const std::string name = std::string("decode_still_") + c.name + "_" + f.name;
      benchmark::RegisterBenchmark((name + "/vellum").c_str(),
                                   [&c, &f](benchmark::State& s) { bench::StillVellum(s, c, f); })
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
      for (const bench::Peer& peer : bench::kPeers) {
        benchmark::RegisterBenchmark((name + "/" + peer.name).c_str(),
                                     [&c, &f, &peer](benchmark::State& s) {
                                       bench::StillAvcodec(s, c, f, peer.work);
                                     })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
      }
      AddRatioGoal({name, "vellum", "avcodec_alone", 1.03});
    }
  }
}

}  // namespace vellum
