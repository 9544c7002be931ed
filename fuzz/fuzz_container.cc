// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Fuzzes the container walks: vellumParseHeader, vellumCanDecode, vellumGetDelayTime,
// vellumGetColorMap and vellumGetAdditionalInfo, on the whole file and on a prefix of it.
//
// Input: four option bytes, then a container file.
//   bytes 0-1  the tag looked up by vellumGetAdditionalInfo (LE)
//   byte 2     frame index, signed
//   byte 3     the prefix keeps size - size * byte3 / 256 bytes
// Every buffer handed over (file, prefix, header record) is a heap block of its exact size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_check.h"
#include "support/exact_buffer.h"
#include "vellum/vellumDecoder.h"

namespace {

using vellum::fuzz::Check;
using vellum::fuzz::Touch;
using vellum::test::ExactBuffer;

constexpr size_t kOptionBytes = 4;
constexpr int64_t kMaxArea = int64_t{1} << 20;
// vellumParseHeader writes nine fields and promises to write nothing beyond them.
constexpr size_t kPublicHeaderFields = 9;

bool IsResultCode(int32_t result) {
  return result == 0 || result == 2 || result == 3 || result == 4 || result == 7;
}

void Walks(void* handle, const ExactBuffer& file, uint32_t tag, int32_t frame) {
  const uint8_t* data = file.data();
  const int32_t size = file.size();
  for (const int32_t index : {frame, 0, -1, frame + 1}) {
    Check(IsResultCode(vellumCanDecode(handle, data, size, index)), "vellumCanDecode result");
    int32_t delay = -7;
    const int32_t result = vellumGetDelayTime(handle, data, size, index, &delay);
    Check(IsResultCode(result), "vellumGetDelayTime result");
    if (result == 0) Check(delay >= 0 && delay <= 0xFFFF, "delay value");
  }
  // Twice: the second read frees the first map.
  for (int pass = 0; pass < 2; ++pass) {
    ColorMap* map = nullptr;
    const int32_t result = vellumGetColorMap(handle, data, size, &map);
    Check(IsResultCode(result), "vellumGetColorMap result");
    if (result == 0 && map) {
      Check(map->colorCount > 0 && map->bitDepth == 8 && map->flag == 0, "colour map record");
      if (map->colors) Touch(map->colors, 3 * static_cast<size_t>(map->colorCount));
    }
  }
  uint8_t* info = nullptr;
  int32_t infoSize = -1;
  const int32_t result = vellumGetAdditionalInfo(handle, data, size, tag, &info, &infoSize);
  Check(IsResultCode(result), "vellumGetAdditionalInfo result");
  if (result == 0) {
    Check(info != nullptr && infoSize >= 0, "info record");
    Check(info >= data && infoSize <= data + size - info, "info record inside the data");
    Touch(info, static_cast<size_t>(infoSize));
  }
  // Null data is short data, never a read.
  Check(vellumCanDecode(handle, nullptr, size, 0) != 0, "vellumCanDecode without data");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kOptionBytes || size - kOptionBytes > INT32_MAX) return 0;
  const uint32_t tag = static_cast<uint32_t>(data[0] | (data[1] << 8));
  const int32_t frame = static_cast<int8_t>(data[2]);
  const std::vector<uint8_t> bytes(data + kOptionBytes, data + size);
  ExactBuffer file(bytes);

  void* record = std::malloc(kPublicHeaderFields * sizeof(int32_t));
  if (!record) return 0;
  const int32_t parsed =
      vellumParseHeader(file.data(), file.size(), static_cast<HeaderInfo*>(record));
  Check(IsResultCode(parsed), "vellumParseHeader result");
  // Read as the nine words the block holds, not through the twelve-field record type.
  int32_t fields[kPublicHeaderFields];
  std::memcpy(fields, record, sizeof(fields));
  std::free(record);
  const int32_t width = fields[1];
  const int32_t height = fields[2];
  const bool small =
      parsed == 0 && width >= 0 && height >= 0 && static_cast<int64_t>(width) * height <= kMaxArea;
  // The context sizes its picture buffer from the header: large images cost time, not coverage.
  if (!small) return 0;

  void* handle = vellumDecCreate(file.data(), file.size());
  if (!handle) return 0;
  Walks(handle, file, tag, frame);
  ExactBuffer prefix(bytes, bytes.size() - bytes.size() * data[3] / 256);
  Walks(handle, prefix, tag, frame);
  vellumDecDestroy(handle);
  return 0;
}
