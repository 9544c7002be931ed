// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The benchmarks' inputs: fixture streams read from the source tree, their
// access units, and container files made of them.
#ifndef VELLUM_BENCH_BENCH_FILES_H_
#define VELLUM_BENCH_BENCH_FILES_H_

#include <cstdint>
#include <string>
#include <vector>

namespace vellum::bench {

using Bytes = std::vector<uint8_t>;

// The path of a file in tests/fixtures.
std::string FixturePath(const char* name);

// The bytes of a file in tests/fixtures; empty when it cannot be read.
Bytes Fixture(const char* name);

// A container file of the stream's access units, one frame each: a still
// when there is one unit, an animation otherwise. is444 marks the pictures
// 4:4:4 in the header.
Bytes Pack(const Bytes& stream, int width, int height, bool is444 = false);

}  // namespace vellum::bench

#endif  // VELLUM_BENCH_BENCH_FILES_H_
