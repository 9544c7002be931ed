// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Helpers shared by the container reader tests: untouched-field sentinels
// and decoder contexts made from a file's header.
#ifndef VELLUM_TESTS_CONTAINER_READER_TEST_UTIL_H_
#define VELLUM_TESTS_CONTAINER_READER_TEST_UTIL_H_

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "container/header_walk.h"
#include "decode_context.h"
#include "support/container_writer.h"
#include "support/context_from_header.h"
#include "support/exact_buffer.h"
#include "vellum/vellumDecoder.h"

namespace vellum::test {

// The value of a HeaderInfo field that a call must not have written.
inline constexpr int32_t S = 0x5A5A5A5A;

using HeaderFields = std::array<int32_t, 12>;

inline HeaderInfo FromFields(const HeaderFields& f) {
  return HeaderInfo{f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10], f[11]};
}

inline HeaderFields Fields(const HeaderInfo& h) {
  return {h.bodyOffset,  h.width,      h.height,     h.flagBit4,  h.flagsLow,  h.imageType,
          h.constantOne, h.frameCount, h.colorCount, h.chroma444, h.rgbPlanes, h.fullRange};
}

// The context that creation would build for `file`, made from its header as
// the context walk reads it. The walk must succeed.
inline DecodeContext ContextFor(const ByteVector& file) {
  ExactBuffer buffer(file);
  HeaderInfo info{};
  EXPECT_EQ(WalkHeaderContext(buffer.data(), buffer.size(), &info), OK);
  return ContextFromHeader(info);
}

}  // namespace vellum::test

#endif  // VELLUM_TESTS_CONTAINER_READER_TEST_UTIL_H_
