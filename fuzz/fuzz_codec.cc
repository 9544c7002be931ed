// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Fuzzes the codec objects: H265Dec fed in several Decode calls and drained, or CH265Dec.
//
// Input: three option bytes, then Annex-B bytes.
//   byte 0  bit 0  0: H265Dec (create), 1: CH265Dec (createX)
//           bit 1  header zone (CTRL_SET_HEADER)
//           bit 2  H265Dec: fixed-size buffer from the size chosen by byte 2
//           bit 3  H265Dec: skip the in-loop filters
//           bit 4  H265Dec: luma only before every Decode
//           bit 5  after the drain (H265Dec) or a Close and Open (CH265Dec), decode the
//                  first piece again
//           bit 6  also cut at a third and two thirds of the stream, whatever lies there
//           bit 7  H265Dec: change the configured size after Open
//   byte 1  cut before start code i when bit (i mod 8) is set
//   byte 2  configured width (low nibble) and height (high nibble) from kSides
// Every piece is copied into a heap block of its exact size, so reads past it trip ASan.
// H265Dec cut only at start codes, with none of the options that change or refuse pictures
// (bits 2, 4, 5, 7), is decoded a second time in one call: when neither run failed, both must
// have delivered the same pictures, in the same order, with the same bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "fuzz_check.h"
#include "output_capture.h"
#include "support/exact_buffer.h"
#include "vellum/vellumCodec.h"

namespace {

using vellum::fuzz::ByteAt;
using vellum::fuzz::Check;
using vellum::fuzz::Touch;
using vellum::test::ExactBuffer;

constexpr size_t kOptionBytes = 3;
constexpr size_t kHeaderZone = 64;
constexpr int32_t kSides[16] = {0, 1, 2, 7, 8, 16, 17, 48, 64, 75, 101, 128, 320, 1920, 65535, -8};

// Picture bytes a W x H picture reports: 3n for 4:4:4, 3n / 2 otherwise.
int64_t ByteCount(int32_t width, int32_t height, bool is444) {
  const int64_t n = static_cast<int64_t>(width) * height;
  return is444 ? 3 * n : 3 * n / 2;
}

// The header at the buffer start describes the planes behind it.
void CheckHeaderZone(const uint8_t* buffer, int32_t width, int32_t height, bool is444) {
  DecodedPictureHeader header;
  __builtin_memcpy(&header, buffer, sizeof(header));
  const uint8_t* y = buffer + kHeaderZone;
  const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
  Check(header.planeY == y, "header planeY");
  Check(header.planeU == y + n, "header planeU");
  Check(header.planeV == (is444 ? y + 2 * n : y + n + n / 4), "header planeV");
  Check(header.width == width && header.height == height, "header size");
  Check(header.strideY == width && header.strideU == width / 2 && header.strideV == width / 2,
        "header strides");
  Check(header.zero == 0 && header.one == 1, "header constants");
}

struct CallbackState {
  VCodec* codec;
  bool headerZone;
  int pictures;
  uint32_t tagsGiven;                           // Decode calls so far, tagged 1, 2, ...
  std::vector<std::vector<uint8_t>> delivered;  // each picture's bytes, header zone included
};

void OnPicture(void* context, uint8_t* picture, int32_t size, uint32_t tag, float zero) {
  auto* state = static_cast<CallbackState*>(context);
  // A picture carries the tag of the Decode call during which it comes out (during a drain,
  // the last one's).
  Check(tag == state->tagsGiven, "picture tag");
  Check(picture != nullptr && zero == 0.0f, "callback arguments");
  int32_t width = -1;
  int32_t height = -1;
  int32_t is444 = -1;
  Check(state->codec->Control(vellum::CTRL_GET_WIDTH, &width, 0) == 1, "width control");
  Check(state->codec->Control(vellum::CTRL_GET_HEIGHT, &height, 0) == 1, "height control");
  (void)state->codec->Control(vellum::CTRL_GET_IS444, &is444, 0);  // reports 0 by design
  Check(width > 0 && height > 0 && (is444 == 0 || is444 == 1), "picture facts");
  Check(size == ByteCount(width, height, is444 == 1), "picture byte count");
  const size_t zone = state->headerZone ? kHeaderZone : 0;
  Touch(picture, zone + static_cast<size_t>(size));
  if (state->headerZone) CheckHeaderZone(picture, width, height, is444 == 1);
  ++state->pictures;
  // The header zone holds addresses, which differ between objects.
  state->delivered.emplace_back(picture + zone, picture + zone + size);
}

// The pieces the stream is cut into: [cuts[i], cuts[i + 1]).
std::vector<size_t> CutPoints(const uint8_t* stream, size_t size, uint8_t mask, bool thirds) {
  std::vector<size_t> cuts = {0};
  size_t startCodes = 0;
  for (size_t p = 0; p + 3 <= size; ++p) {
    if (stream[p] != 0 || stream[p + 1] != 0 || stream[p + 2] != 1) continue;
    // A four-byte start code begins one byte earlier.
    const size_t at = p > 0 && stream[p - 1] == 0 ? p - 1 : p;
    if (at > 0 && (mask >> (startCodes % 8)) & 1) cuts.push_back(at);
    ++startCodes;
  }
  if (thirds) {
    cuts.push_back(size / 3);
    cuts.push_back(2 * size / 3);
  }
  cuts.push_back(size);
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  return cuts;
}

// Whether every cut of `cuts` lies at a start code (or at an end).
bool CutsAtStartCodes(const uint8_t* stream, size_t size, const std::vector<size_t>& cuts) {
  for (size_t at : cuts) {
    if (at == 0 || at == size) continue;
    const bool three =
        at + 3 <= size && stream[at] == 0 && stream[at + 1] == 0 && stream[at + 2] == 1;
    const bool four = at + 4 <= size && stream[at] == 0 && stream[at + 1] == 0 &&
                      stream[at + 2] == 0 && stream[at + 3] == 1;
    if (!three && !four) return false;
  }
  return true;
}

// Runs H265Dec over the pieces; the pictures it delivered go to *delivered. True when every
// Decode call and drain succeeded.
bool FuzzH265Dec(uint8_t options, uint8_t sizes, const uint8_t* stream,
                 const std::vector<size_t>& cuts, std::vector<std::vector<uint8_t>>* delivered) {
  VCodec* codec = nullptr;
  if (!create(&codec)) return false;
  bool succeeded = true;
  CallbackState state = {codec, (options & 2) != 0, 0, 0, {}};
  int32_t type = 0;
  Check(codec->GetCodecType(&type) == 1 && type == 12, "codec type");
  DefaultParams defaults = {};
  DefaultParams* defaultsOut = &defaults;
  Check(codec->GetDefaultParams(&defaultsOut, 0) == 1, "default parameters");
  Check(defaults.width == 1280 && defaults.height == 720 && defaults.clockRate == 90000 &&
            defaults.frameRate == 15 && (defaults.cpuLevel == 4 || defaults.cpuLevel == 6),
        "default parameter values");
  Check(codec->Control(99, &type, 0) == 0, "unknown control");
  int32_t value = state.headerZone ? 1 : 0;
  Check(codec->Control(vellum::CTRL_SET_HEADER, &value, 0) == 1, "header control");
  if (options & 4) {
    int32_t on = 1;
    int32_t width = kSides[sizes & 15];
    int32_t height = kSides[sizes >> 4];
    (void)codec->Control(vellum::CTRL_SET_FIXED_SIZE, &on, 0);
    (void)codec->Control(vellum::CTRL_SET_WIDTH, &width, 0);
    (void)codec->Control(vellum::CTRL_SET_HEIGHT, &height, 0);
  }
  if (options & 8) (void)codec->Control(vellum::CTRL_SKIP_LOOP_FILTER, nullptr, 0);
  (void)codec->SetCallback(&state, OnPicture, nullptr);
  OpenParams params = {};
  if (codec->Open(params, 0) == 1) {
    if (options & 128) {
      // Swapped sides: the delivery check must still keep pictures inside the buffer.
      int32_t width = kSides[sizes >> 4];
      int32_t height = kSides[sizes & 15];
      (void)codec->Control(vellum::CTRL_SET_WIDTH, &width, 0);
      (void)codec->Control(vellum::CTRL_SET_HEIGHT, &height, 0);
    }
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
      ExactBuffer piece(stream + cuts[i], cuts[i + 1] - cuts[i]);
      if (options & 16) (void)codec->Control(vellum::CTRL_LUMA_ONLY_NEXT, nullptr, 0);
      state.tagsGiven = static_cast<uint32_t>(i + 1);
      succeeded &= codec->Decode(piece.data(), piece.size(), state.tagsGiven, 0) == 1;
    }
    succeeded &= codec->Control(vellum::CTRL_DRAIN, nullptr, 0) == 1;
    if ((options & 32) && cuts.size() > 1) {
      ExactBuffer piece(stream, cuts[1]);
      (void)codec->Decode(piece.data(), piece.size(), ++state.tagsGiven, 0);
      (void)codec->Control(vellum::CTRL_DRAIN, nullptr, 0);
    }
    Check(codec->Close() == 1, "close of an open codec");
  } else {
    succeeded = false;
  }
  Check(codec->Close() == 0, "close of a closed codec");
  release(codec);
  *delivered = std::move(state.delivered);
  return succeeded;
}

void DecodeX(XVCodec* codec, bool headerZone, const uint8_t* bytes, size_t size) {
  ExactBuffer piece(bytes, size);
  uint8_t* picture = nullptr;
  int32_t pictureSize = -1;
  (void)codec->Decode(piece.data(), piece.size(), &picture, &pictureSize);
  if (!picture) {
    Check(pictureSize == -1, "byte count without a picture");
    return;
  }
  int32_t width = -1;
  int32_t height = -1;
  Check(codec->Control(vellum::CTRL_GET_WIDTH, &width, 0) == 1, "width control");
  Check(codec->Control(vellum::CTRL_GET_HEIGHT, &height, 0) == 1, "height control");
  Check(width > 0 && height > 0, "picture size");
  const bool is444 = pictureSize == ByteCount(width, height, true);
  Check(is444 || pictureSize == ByteCount(width, height, false), "picture byte count");
  Touch(picture, (headerZone ? kHeaderZone : 0) + static_cast<size_t>(pictureSize));
  if (headerZone) CheckHeaderZone(picture, width, height, is444);
}

void FuzzCH265Dec(uint8_t options, const uint8_t* stream, const std::vector<size_t>& cuts) {
  XVCodec* codec = nullptr;
  if (!createX(&codec)) return;
  const bool headerZone = (options & 2) != 0;
  int32_t value = headerZone ? 1 : 0;
  Check(codec->Control(vellum::CTRL_SET_HEADER, &value, 0) == 1, "header control");
  OpenParamsX params = {};
  if (codec->Open(params) == 1) {
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
      DecodeX(codec, headerZone, stream + cuts[i], cuts[i + 1] - cuts[i]);
    }
    if ((options & 32) && cuts.size() > 1 && codec->Close() == 1 && codec->Open(params) == 1) {
      DecodeX(codec, headerZone, stream, cuts[1]);
    }
  }
  releaseX(codec);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kOptionBytes) return 0;
  const uint8_t options = data[0];
  const uint8_t mask = ByteAt(data, size, 1);
  const uint8_t sizes = ByteAt(data, size, 2);
  const uint8_t* stream = data + kOptionBytes;
  const size_t streamSize = size - kOptionBytes;
  const std::vector<size_t> cuts = CutPoints(stream, streamSize, mask, (options & 64) != 0);
  vellum::fuzz::OutputCapture capture;
  if (options & 1) {
    FuzzCH265Dec(options, stream, cuts);
  } else {
    std::vector<std::vector<uint8_t>> split;
    const bool splitSucceeded = FuzzH265Dec(options, sizes, stream, cuts, &split);
    if ((options & (4 | 16 | 32 | 128)) == 0 && cuts.size() > 2 &&
        CutsAtStartCodes(stream, streamSize, cuts)) {
      std::vector<std::vector<uint8_t>> whole;
      const bool wholeSucceeded = FuzzH265Dec(options, sizes, stream, {0, streamSize}, &whole);
      if (splitSucceeded && wholeSucceeded) {
        Check(split == whole, "pictures of a split stream differ from one call's");
      }
    }
  }
  capture.CheckOnlyDesignedLines();
  return 0;
}
