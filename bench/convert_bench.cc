// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Benchmarks of the YUV to RGB converters, portable, SSE2 and AVX2, at 1080p and
// 2160p against libyuv's converters (point-sampled and bilinear chroma) and
// a memcpy of the output size.
#include <benchmark/benchmark.h>
#include <libyuv/convert_argb.h>
#include <libyuv/convert_from.h>
#include <libyuv/scale.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench_registry.h"
#include "cpu/cpu_features.h"
#include "output/convert_routines.h"
#include "output/table_converters.h"
#include "output/upsample_chroma.h"
#include "output/yuv_to_rgb.h"
#include "ratio_reporter.h"
#if VELLUM_HAVE_SSE2
#include "output/upsample_chroma_sse2.h"
#include "output/yuv_to_rgb_sse2.h"
#endif
#if VELLUM_HAVE_AVX2
#include "output/conversion_rows.h"
#include "output/upsample_chroma_avx2.h"
#include "output/yuv_to_rgb_avx2.h"
#endif

namespace vellum {
namespace {

// Times the YUV to RGB converters and the chroma upsamplers on random frames, beside libyuv and a
// plain memcpy. RegisterConvertBenchmarks builds the table of converters, probes the processor and
// registers a benchmark for each case that can run. Each benchmark is a lambda that calls Run or
// RunUpsample later, when the benchmark library starts it. The lambdas refer to the size and
// variant tables instead of copying their entries, so both tables need static storage.
struct FrameSize {
  const char* name;
  int width, height;
};

constexpr FrameSize kSizes[] = {{"1080p", 1920, 1080}, {"2160p", 3840, 2160}};

// Random planes and an output buffer of one frame.
struct Frame {
  // Chroma sizes are halved by integer division, so 4:2:0 frames need even dimensions, as both
  // entries of kSizes have: 1920x1080 gives chroma planes of 960x540.
  Frame(int w, int h, bool is444, int bytesPerPixel)
      : width(w),
        height(h),
        chromaWidth(is444 ? w : w / 2),
        chromaHeight(is444 ? h : h / 2),
        y(static_cast<size_t>(w) * h),
        u(static_cast<size_t>(chromaWidth) * chromaHeight),
        v(u.size()),
        out(static_cast<size_t>(w) * h * bytesPerPixel),
        floorSource(out.size()) {
    // The fixed seed gives the same planes for the same size and layout on every run, so
    // implementations are timed on equal input. The planes are filled before floorSource, so the
    // bytes per pixel do not change them.
    std::mt19937 rng(7);
    for (auto* plane : {&y, &u, &v, &floorSource}) {
      for (uint8_t& b : *plane) b = static_cast<uint8_t>(rng());
    }
  }
  // Members are initialised in declaration order, and later ones take their sizes from earlier
  // ones: u from the chroma sizes, v from u, floorSource from out. Reordering them would read
  // members not yet set.
  int width, height, chromaWidth, chromaHeight;
  std::vector<uint8_t> y, u, v, out, floorSource;
};

enum class Impl { kPortable, kSse2, kAvx2, kLibyuv, kLibyuvBilinear, kMemcpy };

// Benchmark names and ratio goals both take their last part from here, so the two stay in step
// when a string changes.
const char* ImplName(Impl impl) {
  switch (impl) {
    case Impl::kPortable:
      return "portable";
    case Impl::kSse2:
      return "sse2";
    case Impl::kAvx2:
      return "avx2";
    case Impl::kLibyuv:
      return "libyuv";
    case Impl::kLibyuvBilinear:
      return "libyuv_bilinear";
    case Impl::kMemcpy:
      return "memcpy";
  }
  return "";
}

// One output layout and the converters that can produce it. A null converter keeps its benchmark
// from being registered, which is why Run calls the pointers without testing them. bytes is the
// size of an output pixel, 3 or 4, and sets both the buffer size and the output stride.
struct Variant {
  const char* name;  // layout and format
  bool is444;
  int bytes;
  test::PictureConverter* portable;  // null: not run
  test::PictureConverter* sse2;
  test::PictureConverter* avx2;
};

void Run(benchmark::State& state, const Variant& variant, const FrameSize& size, Impl impl) {
  // Built before the loop, so allocating and filling the planes stays out of the measured time.
  Frame f(size.width, size.height, variant.is444, variant.bytes);
  const int w = f.width, h = f.height;
  const int cw = f.chromaWidth;
  const int outStride = w * variant.bytes;
  // The table uses the same converter functions for 4:2:0 and 4:4:4, so the layout has to be
  // passed with each call.
  const int32_t idc = variant.is444 ? CHROMA_444 : CHROMA_420;
  const int32_t stride = w;
  for (auto _ : state) {
    // Both results start as success and each case sets at most one of them, so a single test after
    // the switch covers our converters, libyuv and memcpy.
    uint32_t ours = CONV_DONE;
    int theirs = 0;
    switch (impl) {
      case Impl::kPortable:
        ours = variant.portable(idc, f.y.data(), f.u.data(), f.v.data(), f.out.data(),
                                static_cast<uint16_t>(w), static_cast<uint16_t>(h), 0, stride);
        break;
      case Impl::kSse2:
        ours = variant.sse2(idc, f.y.data(), f.u.data(), f.v.data(), f.out.data(),
                            static_cast<uint16_t>(w), static_cast<uint16_t>(h), 0, stride);
        break;
      case Impl::kAvx2:
        ours = variant.avx2(idc, f.y.data(), f.u.data(), f.v.data(), f.out.data(),
                            static_cast<uint16_t>(w), static_cast<uint16_t>(h), 0, stride);
        break;
      case Impl::kLibyuv:
        // The call is picked by layout and pixel size alone, so the RGB and BGR variants of a
        // layout time the same libyuv function. Times are compared here, not pixels.
        if (variant.is444) {
          theirs = variant.bytes == 3
                       ? libyuv::I444ToRGB24(f.y.data(), w, f.u.data(), cw, f.v.data(), cw,
                                             f.out.data(), outStride, w, h)
                       : libyuv::I444ToARGB(f.y.data(), w, f.u.data(), cw, f.v.data(), cw,
                                            f.out.data(), outStride, w, h);
        } else {
          theirs = variant.bytes == 3
                       ? libyuv::I420ToRGB24(f.y.data(), w, f.u.data(), cw, f.v.data(), cw,
                                             f.out.data(), outStride, w, h)
                       : libyuv::I420ToABGR(f.y.data(), w, f.u.data(), cw, f.v.data(), cw,
                                            f.out.data(), outStride, w, h);
        }
        break;
      case Impl::kLibyuvBilinear:
        // Has no 4:4:4 branch because registration adds this implementation for 4:2:0 variants
        // only; the I420 calls expect half-size chroma planes.
        theirs = variant.bytes == 3
                     ? libyuv::I420ToRGB24MatrixFilter(
                           f.y.data(), w, f.u.data(), cw, f.v.data(), cw, f.out.data(), outStride,
                           &libyuv::kYuvI601Constants, w, h, libyuv::kFilterBilinear)
                     : libyuv::I420ToARGBMatrixFilter(
                           f.y.data(), w, f.u.data(), cw, f.v.data(), cw, f.out.data(), outStride,
                           &libyuv::kYuvI601Constants, w, h, libyuv::kFilterBilinear);
        break;
      case Impl::kMemcpy:
        // A floor for any converter, which has to write as many bytes: 1920 * 1080 * 4 = 8294400
        // for 1080p RGBA.
        std::memcpy(f.out.data(), f.floorSource.data(), f.out.size());
        break;
    }
    if (ours != CONV_DONE || theirs != 0) {
      state.SkipWithError("conversion failed");
      break;
    }
    // Nothing reads the output, so these two calls keep the compiler from dropping the writes to
    // it.
    benchmark::DoNotOptimize(f.out.data());
    benchmark::ClobberMemory();
  }
  // Counts output bytes, not the planes read: 6220800 per iteration for 1080p with 3 bytes per
  // pixel.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(f.out.size()));
  // The value is the total over all iterations, which kIsRate divides by the elapsed time; one
  // 1080p frame adds 2.0736.
  state.counters["Mpixel/s"] =
      benchmark::Counter(static_cast<double>(w) * h * static_cast<double>(state.iterations()) / 1e6,
                         benchmark::Counter::kIsRate);
}

// The chroma upsampling of a 4:2:0 conversion alone: the first row, every
// pair of output rows and the last row of a frame into four row buffers, as
// the converters stream it.
void RunUpsample(benchmark::State& state, RowPairUpsampler* upsample, const FrameSize& size) {
  Frame f(size.width, size.height, false, 1);
  const size_t cw = static_cast<size_t>(f.chromaWidth);
  const uint16_t w = static_cast<uint16_t>(f.width);
  // Four rows of w bytes in one block, overwritten by every call, so the output stays small: 4 *
  // 1920 = 7680 bytes at 1080p instead of whole planes.
  std::vector<uint8_t> rows(4 * static_cast<size_t>(w));
  uint8_t* au = rows.data();
  uint8_t* av = au + w;
  uint8_t* bu = av + w;
  uint8_t* bv = bu + w;
  for (auto _ : state) {
    // The first output row has no chroma row above it, so the first chroma row is passed as both
    // inputs, and null stands for the second output row.
    upsample(f.u.data(), f.v.data(), f.u.data(), f.v.data(), w, au, av, nullptr, nullptr);
    // Each step lies between two neighbouring chroma rows and yields two output rows. At 1080p,
    // 540 chroma rows give 539 steps and 1078 rows, and the single first and last rows make 1080.
    for (int k = 1; k < f.chromaHeight; ++k) {
      const size_t near = (k - 1) * cw, far = k * cw;
      upsample(f.u.data() + near, f.v.data() + near, f.u.data() + far, f.v.data() + far, w, au, av,
               bu, bv);
      benchmark::DoNotOptimize(rows.data());
    }
    // With an even height one row is left below the last chroma row, which is passed as both
    // inputs like the first.
    if (f.height % 2 == 0) {
      const size_t last = (f.chromaHeight - 1) * cw;
      upsample(f.u.data() + last, f.v.data() + last, f.u.data() + last, f.v.data() + last, w, au,
               av, nullptr, nullptr);
    }
    benchmark::ClobberMemory();
  }
  state.counters["Mpixel/s"] = benchmark::Counter(
      static_cast<double>(f.width) * f.height * static_cast<double>(state.iterations()) / 1e6,
      benchmark::Counter::kIsRate);
}

// Gives names such as "420_rgba/1080p/avx2". The part before the last slash is also the first
// field of the ratio goal, so both have to be built the same way.
std::string BenchName(const Variant& v, const FrameSize& s, Impl impl) {
  return std::string(v.name) + "/" + s.name + "/" + ImplName(impl);
}

}  // namespace

// The set is narrowed twice: the preprocessor decides which converters the table can name, and the
// processor probe which of those may run. The table is static because the registered lambdas keep
// references to its entries after this function returns.
void RegisterConvertBenchmarks() {
  // The BGR layouts are the RGB rows with red and blue swapped; they run
  // with the vector converters and the peers, not the portable converters.
  static const Variant kVariants[] = {
#if VELLUM_HAVE_AVX2
    {"420_rgb24", false, 3, test::YuvToRgb24, test::YuvToRgb24Sse2, test::YuvToRgb24Avx2},
    {"420_bgr24", false, 3, nullptr, test::YuvToBgr24Sse2, test::YuvToBgr24Avx2},
    {"420_rgba", false, 4, test::YuvToRgba, test::YuvToRgbaSse2, test::YuvToRgbaAvx2},
    {"420_bgra", false, 4, nullptr, test::YuvToBgraSse2, test::YuvToBgraAvx2},
    {"444_rgb24", true, 3, test::YuvToRgb24, test::YuvToRgb24Sse2, test::YuvToRgb24Avx2},
    {"444_bgr24", true, 3, nullptr, test::YuvToBgr24Sse2, test::YuvToBgr24Avx2},
    {"444_rgba", true, 4, test::YuvToRgba, test::YuvToRgbaSse2, test::YuvToRgbaAvx2},
    {"444_bgra", true, 4, nullptr, test::YuvToBgraSse2, test::YuvToBgraAvx2},
#elif VELLUM_HAVE_SSE2
    {"420_rgb24", false, 3, test::YuvToRgb24, test::YuvToRgb24Sse2, nullptr},
    {"420_bgr24", false, 3, nullptr, test::YuvToBgr24Sse2, nullptr},
    {"420_rgba", false, 4, test::YuvToRgba, test::YuvToRgbaSse2, nullptr},
    {"420_bgra", false, 4, nullptr, test::YuvToBgraSse2, nullptr},
    {"444_rgb24", true, 3, test::YuvToRgb24, test::YuvToRgb24Sse2, nullptr},
    {"444_bgr24", true, 3, nullptr, test::YuvToBgr24Sse2, nullptr},
    {"444_rgba", true, 4, test::YuvToRgba, test::YuvToRgbaSse2, nullptr},
    {"444_bgra", true, 4, nullptr, test::YuvToBgraSse2, nullptr},
#else
    {"420_rgb24", false, 3, test::YuvToRgb24, nullptr, nullptr},
    {"420_rgba", false, 4, test::YuvToRgba, nullptr, nullptr},
    {"444_rgb24", true, 3, test::YuvToRgb24, nullptr, nullptr},
    {"444_rgba", true, 4, test::YuvToRgba, nullptr, nullptr},
#endif
  };
  CpuFeatures features{};
  // The probe has to come before BestRowSet, which reads features.
  const bool sse2 = ProbeCpuFeatures(&features)->sse2 != 0;
#if VELLUM_HAVE_AVX2
  const bool avx2 = BestRowSet(features) == RowSet::kAvx2;
#else
  // A constant in place of the test lets the code below use avx2 in every build.
  const bool avx2 = false;
#endif
  for (const Variant& v : kVariants) {
    for (const FrameSize& s : kSizes) {
      std::vector<Impl> impls = {Impl::kLibyuv, Impl::kMemcpy};
      if (v.portable) impls.push_back(Impl::kPortable);
      // Both tests are needed: the pointer says the build has the converter, the flag that this
      // processor can run it.
      if (v.sse2 && sse2) impls.push_back(Impl::kSse2);
      if (v.avx2 && avx2) impls.push_back(Impl::kAvx2);
      if (!v.is444) impls.push_back(Impl::kLibyuvBilinear);
      // The converters the library chooses here: at most the time of
      // libyuv's like-for-like path (bilinear chroma for 4:2:0).
      const Impl chosen = avx2 && v.avx2   ? Impl::kAvx2
                          : sse2 && v.sse2 ? Impl::kSse2
                                           : Impl::kPortable;
      // With AVX2, 420_rgba at 1080p sets "avx2" against "libyuv_bilinear" with a limit of 1.0,
      // while 444_rgba is set against "libyuv", since 4:4:4 has no chroma to upsample.
      AddRatioGoal({std::string(v.name) + "/" + s.name, ImplName(chosen),
                    ImplName(v.is444 ? Impl::kLibyuv : Impl::kLibyuvBilinear), 1.0});
      for (Impl impl : impls) {
        // impl is captured by value because the loop variable is gone when the benchmark runs; v
        // and s refer to static tables and stay valid.
        benchmark::RegisterBenchmark(
            BenchName(v, s, impl).c_str(),
            [&v, &s, impl](benchmark::State& state) { Run(state, v, s, impl); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
      }
    }
  }
  struct Upsampler {
    Impl impl;
    RowPairUpsampler* upsample;
  };
  // The portable upsampler needs no processor feature, so it is listed unconditionally.
  std::vector<Upsampler> upsamplers = {{Impl::kPortable, UpsampleRowPair}};
#if VELLUM_HAVE_SSE2
  if (sse2) upsamplers.push_back({Impl::kSse2, UpsampleRowPairSse2});
#endif
#if VELLUM_HAVE_AVX2
  if (avx2) upsamplers.push_back({Impl::kAvx2, UpsampleRowPairAvx2});
#endif
  for (const FrameSize& s : kSizes) {
    for (const Upsampler& u : upsamplers) {
      // u is copied into the lambda because the upsamplers vector is destroyed on return, before
      // the benchmarks run; a reference would dangle.
      benchmark::RegisterBenchmark(
          (std::string("420_upsample/") + s.name + "/" + ImplName(u.impl)).c_str(),
          [&s, u](benchmark::State& state) { RunUpsample(state, u.upsample, s); })
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    }
  }
}

}  // namespace vellum
