// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// ContainerWriter: builds container files byte by byte from header facts,
// frame and alpha payloads, info records and raw bytes, for tests.
#ifndef VELLUM_TESTS_SUPPORT_CONTAINER_WRITER_H_
#define VELLUM_TESTS_SUPPORT_CONTAINER_WRITER_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "container/format_constants.h"

namespace vellum::test {

using ByteVector = std::vector<uint8_t>;

// The container's flag bits and tags (container/format_constants.h).
using format::kFlag444;
using format::kFlagAlpha;
using format::kFlagAnimation;
using format::kFlagBit4;
using format::kFlagFullRange;
using format::kFlagRgbPlanes;
using format::kTagFrameRecord;
using format::kTagImageHeader;

// What the ImageHeader segment says. Every field is written as given, so a
// malformed header is one changed field.
struct HeaderFacts {
  uint32_t flags = 1;    // 24 bits
  uint32_t width = 16;   // 24 bits
  uint32_t height = 16;  // 24 bits
  uint8_t version = format::kVersion;
  std::array<uint8_t, 3> sync = {format::kSync[0], format::kSync[1], format::kSync[2]};
  // The animation block, written only when flags has kFlagAnimation.
  uint16_t frameCount = 1;
  ByteVector colors{};                   // colour table, 3 bytes per entry
  std::optional<uint16_t> colorCount{};  // written count; colors.size() / 3 when unset

  // A still image that allows one frame: flagsLow 1, plus extraFlags.
  static HeaderFacts Still(uint32_t width, uint32_t height, uint32_t extraFlags = 0);
  // An animated image of frameCount frames without colours, plus extraFlags.
  static HeaderFacts Animated(uint32_t width, uint32_t height, uint16_t frameCount,
                              uint32_t extraFlags = 0);
};

// One FrameRecord. Defaults give a well-formed record: tag E0 FF, the 7 fixed
// bytes, the 16-bit delay, then the payload at payloadOffset 9.
struct FrameFacts {
  ByteVector payload{};
  uint16_t delay = 0;
  uint16_t tag = kTagFrameRecord;
  bool delayField = true;                  // false: no delay bytes, payloadOffset 7
  ByteVector padding{};                    // bytes between the fixed fields and the payload
  std::optional<uint8_t> payloadOffset{};  // written value; the real offset when unset
  std::optional<uint32_t> payloadSize{};   // written value; payload.size() when unset
};

class ContainerWriter {
 public:
  // Starts the file with `magic` ("VELLUM" unless a test wants it wrong).
  explicit ContainerWriter(std::string_view magic = {reinterpret_cast<const char*>(format::kMagic),
                                                     sizeof format::kMagic});

  // Tag 0x0015 and the header record.
  ContainerWriter& Header(const HeaderFacts& facts);
  // A frame's (colour) record with its delay value.
  ContainerWriter& Frame(const ByteVector& payload, uint16_t delay = 0);
  // A frame's alpha-plane record, written right after its colour record.
  ContainerWriter& Alpha(const ByteVector& payload);
  // A FrameRecord with every field under the test's control.
  ContainerWriter& Record(const FrameFacts& facts);
  // An InfoRecord after the header: tag, length = body size, body.
  ContainerWriter& Info(uint16_t tag, const ByteVector& body);
  // An InfoRecord before the header, where length counts the whole segment.
  ContainerWriter& InfoBeforeHeader(uint16_t tag, const ByteVector& body);
  // An InfoRecord whose length field is written as given.
  ContainerWriter& InfoWithLength(uint16_t tag, uint16_t length, const ByteVector& body);

  // Raw bytes and little-endian fields, for segments no other call builds.
  ContainerWriter& Raw(const ByteVector& bytes);
  ContainerWriter& U8(uint8_t value);
  ContainerWriter& U16(uint16_t value);
  ContainerWriter& U24(uint32_t value);
  ContainerWriter& U32(uint32_t value);

  // Offset of the next byte to be written.
  int32_t size() const { return static_cast<int32_t>(bytes_.size()); }
  const ByteVector& Bytes() const { return bytes_; }

 private:
  ByteVector bytes_;
};

// A payload of n bytes whose values count up from `first`, so that records
// are told apart by their content.
ByteVector Payload(size_t n, uint8_t first = 0);

}  // namespace vellum::test

#endif  // VELLUM_TESTS_SUPPORT_CONTAINER_WRITER_H_
