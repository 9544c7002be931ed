// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Helpers shared by the fuzz harnesses: a contract check that aborts, and a read of every byte.
#ifndef VELLUM_FUZZ_FUZZ_CHECK_H_
#define VELLUM_FUZZ_FUZZ_CHECK_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace vellum::fuzz {

// Aborts with `what` when a promise of the interface is broken, so that libFuzzer keeps the input.
inline void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

// Reads bytes[0..size), so that AddressSanitizer sees a range that leaves its allocation.
inline void Touch(const uint8_t* bytes, size_t size) {
  uint8_t sum = 0;
  for (size_t i = 0; i < size; ++i) sum = static_cast<uint8_t>(sum + bytes[i]);
  volatile uint8_t sink = sum;
  (void)sink;
}

// Byte i of data[0..size), or 0 past the end.
inline uint8_t ByteAt(const uint8_t* data, size_t size, size_t i) {
  return i < size ? data[i] : 0;
}

}  // namespace vellum::fuzz

#endif  // VELLUM_FUZZ_FUZZ_CHECK_H_
