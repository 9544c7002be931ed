// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The colour-map reader: the colour table of an animated image's header,
// copied into a ColorMap that the decoder context owns.
#include "container/color_map.h"

#include <cstdint>
#include <cstring>

#include "base/allocator.h"
#include "container/byte_reader.h"
#include "container/segment.h"

namespace vellum {

namespace {

// The reader relies on the image header being the first segment, so every
// field sits at a fixed file offset (the tag and the version byte are not
// examined):
//
//   0  magic "VELLUM"      8  flags, byte 0 (bit 6: animation block)
//   6  tag 0x0015         11  sync 0xA5 0x80 0x46
//  23  colour count (16 bit)
//  25  colour table, 3 bytes per entry
constexpr int32_t kMinSize = 25;
constexpr int64_t kFlagsOffset = 8;
constexpr int64_t kSyncOffset = 11;
constexpr int64_t kColorCountOffset = 23;
constexpr int64_t kTableOffset = 25;
using format::kSync;
constexpr uint8_t kFlagAnimation = format::kFlagAnimation;
constexpr int32_t kBitDepth = 8;

}  // namespace

ResultCode ReadColorMap(OwnedColorMap* ctx, const uint8_t* data, int32_t size, ColorMap** map) {
  if (data == nullptr || size < kMinSize) return ERR_SHORT_DATA;
  ByteReader r(data, size);
  if (!HasMagic(r)) return ERR_CORRUPT;

  r.Seek(kSyncOffset);
  for (uint8_t byte : kSync) {
    if (r.U8() != byte) return ERR_CORRUPT;
  }
  r.Seek(kFlagsOffset);
  if ((r.U8() & kFlagAnimation) == 0) return ERR_UNSUPPORTED;

  r.Seek(kColorCountOffset);
  const uint16_t count = r.U16();
  if (r.failed()) return ERR_SHORT_DATA;
  if (count == 0) {
    *map = nullptr;
    return OK;
  }
  const int64_t tableBytes = 3 * int64_t{count};
  if (!r.HasAt(kTableOffset, tableBytes)) return ERR_SHORT_DATA;

  // The new record is obtained before the old map is released, so that a
  // failed allocation leaves the caller's previous map valid.
  auto* record = static_cast<ColorMap*>(base::Alloc(sizeof(ColorMap)));
  if (record == nullptr) return ERR_INVALID;
  record->colorCount = count;
  record->bitDepth = kBitDepth;
  record->flag = 0;
  record->colors = static_cast<uint8_t*>(base::Alloc(static_cast<size_t>(tableBytes)));
  if (record->colors != nullptr) {
    std::memcpy(record->colors, data + kTableOffset, static_cast<size_t>(tableBytes));
  }

  FreeColorMap(ctx);
  ctx->colorMap = record;
  *map = record;
  return OK;
}

void FreeColorMap(OwnedColorMap* ctx) noexcept {
  if (ctx->colorMap == nullptr) return;
  base::Free(ctx->colorMap->colors);
  base::Free(ctx->colorMap);
  ctx->colorMap = nullptr;
}

}  // namespace vellum
