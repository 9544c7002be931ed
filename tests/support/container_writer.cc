// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// ContainerWriter: container files assembled field by field, little-endian.
#include "support/container_writer.h"

namespace vellum::test {

HeaderFacts HeaderFacts::Still(uint32_t width, uint32_t height, uint32_t extraFlags) {
  HeaderFacts facts;
  // extraFlags is ORed in, so it can add bits but cannot clear the low 1.
  facts.flags = 1 | extraFlags;
  facts.width = width;
  facts.height = height;
  return facts;
}

HeaderFacts HeaderFacts::Animated(uint32_t width, uint32_t height, uint16_t frameCount,
                                  uint32_t extraFlags) {
  HeaderFacts facts;
  facts.flags = kFlagAnimation | extraFlags;
  facts.width = width;
  facts.height = height;
  // colors stays empty, so Header writes a colour count of 0 unless the caller sets more.
  facts.frameCount = frameCount;
  return facts;
}

ContainerWriter::ContainerWriter(std::string_view magic) : bytes_(magic.begin(), magic.end()) {}

ContainerWriter& ContainerWriter::Header(const HeaderFacts& facts) {
  U16(kTagImageHeader);
  U24(facts.flags);
  Raw(ByteVector(facts.sync.begin(), facts.sync.end()));
  U24(facts.width);
  U24(facts.height);
  U8(facts.version);
  // The flag alone decides: without it, frameCount and the colours are left out whatever they
  // hold.
  if (facts.flags & kFlagAnimation) {
    U16(facts.frameCount);
    // Whole entries are counted but all bytes are written: 7 colour bytes give a count of 2, then
    // 7 bytes.
    U16(facts.colorCount.value_or(static_cast<uint16_t>(facts.colors.size() / 3)));
    Raw(facts.colors);
  }
  return *this;
}

ContainerWriter& ContainerWriter::Frame(const ByteVector& payload, uint16_t delay) {
  return Record({.payload = payload, .delay = delay});
}

ContainerWriter& ContainerWriter::Alpha(const ByteVector& payload) {
  return Record({.payload = payload});
}

ContainerWriter& ContainerWriter::Record(const FrameFacts& facts) {
  // Tag 2, offset 1 and size 4 bytes make 7; the delay adds 2.
  const size_t fixed = facts.delayField ? 9 : 7;
  U16(facts.tag);
  // With the delay and 3 padding bytes this is 12. The field has 8 bits, so up to 246 padding
  // bytes fit beside a delay.
  U8(facts.payloadOffset.value_or(static_cast<uint8_t>(fixed + facts.padding.size())));
  U32(facts.payloadSize.value_or(static_cast<uint32_t>(facts.payload.size())));
  if (facts.delayField) U16(facts.delay);
  Raw(facts.padding);
  return Raw(facts.payload);
}

ContainerWriter& ContainerWriter::Info(uint16_t tag, const ByteVector& body) {
  return InfoWithLength(tag, static_cast<uint16_t>(body.size()), body);
}

ContainerWriter& ContainerWriter::InfoBeforeHeader(uint16_t tag, const ByteVector& body) {
  // The 4 covers the tag and the length field itself: a 10-byte body is written with length 14.
  return InfoWithLength(tag, static_cast<uint16_t>(body.size() + 4), body);
}

ContainerWriter& ContainerWriter::InfoWithLength(uint16_t tag, uint16_t length,
                                                 const ByteVector& body) {
  U16(tag);
  U16(length);
  return Raw(body);
}

ContainerWriter& ContainerWriter::Raw(const ByteVector& bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

ContainerWriter& ContainerWriter::U8(uint8_t value) {
  bytes_.push_back(value);
  return *this;
}

ContainerWriter& ContainerWriter::U16(uint16_t value) {
  // Low byte first, so 0x1234 becomes 34 12; U24 and U32 rely on this order.
  U8(static_cast<uint8_t>(value));
  return U8(static_cast<uint8_t>(value >> 8));
}

ContainerWriter& ContainerWriter::U24(uint32_t value) {
  // The top 8 bits of value are dropped: 0x01234567 becomes 67 45 23.
  U16(static_cast<uint16_t>(value));
  return U8(static_cast<uint8_t>(value >> 16));
}

ContainerWriter& ContainerWriter::U32(uint32_t value) {
  U16(static_cast<uint16_t>(value));
  return U16(static_cast<uint16_t>(value >> 16));
}

ByteVector Payload(size_t n, uint8_t first) {
  ByteVector bytes(n);
  // The cast wraps after 255: Payload(4, 254) gives 254, 255, 0, 1.
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(first + i);
  return bytes;
}

}  // namespace vellum::test
