// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The test container writer produces the bytes of hand-written files.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "support/container_writer.h"

namespace vellum::test {
namespace {

struct WriterCase {
  const char* name;
  ByteVector built;
  ByteVector expected;
};

std::vector<WriterCase> WriterCases() {
  // Width and height have two different bytes each, so a swapped byte order would show: 0x1234
  // must come out as 34 12.
  HeaderFacts animated = HeaderFacts::Animated(0x1234, 0x0ABC, 3, kFlagAlpha);
  // Six bytes are two colours, so the header must count 2 and not 6.
  animated.colors = {1, 2, 3, 4, 5, 6};
  // The length after an info tag depends on the method: Info counts the body alone (3 for 7, 8,
  // 9), InfoBeforeHeader includes the 4-byte head (5 for one byte). The override case keeps the
  // payload at offset 9 by putting two padding bytes where the delay was, 7 + 2, and states a size
  // of 0x80000000 over a single byte.
  return {
      {"StillHeader",
       ContainerWriter().Header(HeaderFacts::Still(0x1234, 0x0ABC)).Bytes(),
       {'V',  'E',  'L',  'L',  'U',  'M',  0x15, 0x00, 0x01, 0x00, 0x00,
        0xA5, 0x80, 0x46, 0x34, 0x12, 0x00, 0xBC, 0x0A, 0x00, 0x01}},
      {"AnimatedHeaderWithColours",
       ContainerWriter().Header(animated).Bytes(),
       {'V',  'E',  'L',  'L',  'U',  'M',  0x15, 0x00, 0x60, 0x00, 0x00,
        0xA5, 0x80, 0x46, 0x34, 0x12, 0x00, 0xBC, 0x0A, 0x00, 0x01, 0x03,
        0x00, 0x02, 0x00, 1,    2,    3,    4,    5,    6}},
      {"FrameAlphaAndInfo",
       ContainerWriter("")
           .Frame({0xAA, 0xBB}, 0x0102)
           .Alpha({0xCC})
           .Info(0x0100, {7, 8, 9})
           .InfoBeforeHeader(0x0200, {5})
           .Bytes(),
       {0xE0, 0xFF, 0x09, 0x02, 0x00, 0x00, 0x00, 0x02, 0x01, 0xAA, 0xBB,  // colour record
        0xE0, 0xFF, 0x09, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0xCC,        // alpha record
        0x00, 0x01, 0x03, 0x00, 7,    8,    9,                             // info after header
        0x00, 0x02, 0x05, 0x00, 5}},                                       // info before header
      {"RecordOverrides",
       ContainerWriter("")
           .Record({.payload = {0xAA},
                    .tag = 0x1234,
                    .delayField = false,
                    .padding = {0, 0},
                    .payloadSize = 0x80000000u})
           .Bytes(),
       {0x34, 0x12, 0x09, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0xAA}},
  };
}

TEST(ContainerWriterTest, BuildsHandWrittenBytes) {
  for (const WriterCase& c : WriterCases()) {
    // Streams the name because the cases share one test, and EXPECT lets the rest run after a
    // mismatch.
    EXPECT_EQ(c.built, c.expected) << c.name;
  }
}

}  // namespace
}  // namespace vellum::test
