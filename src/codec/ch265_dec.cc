// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// CH265Dec: opening, the per-unit decode loop, delivery through out-arguments and the controls.
#include "codec/ch265_dec.h"

#include "codec/start_code_split.h"

namespace vellum {

CH265Dec::CH265Dec() noexcept
    : lastWidth(0),
      lastHeight(0),
      nominalWidth(0),
      nominalHeight(0),
      headerEnabled(0),
      draining(false),
      planes() {}

CH265Dec::~CH265Dec() = default;

int32_t CH265Dec::Open(OpenParamsX params) noexcept {
  nominalWidth = params.word[1];
  nominalHeight = params.word[2];
  draining = false;
  // Closes an open decoder first. A host may feed a picture over several calls.
  return session.Open(kDefaultPlaneBytes, DecoderSession::Buffer::kGrowing, 0, true) ? 1 : 0;
}

int32_t CH265Dec::Close() noexcept {
  draining = false;
  return session.Close() ? 1 : 0;
}

bool CH265Dec::DeliverPicture(uint8_t** picture, int32_t* pictureSize) noexcept {
  hevcGetPictureInfo(session.handle(), &planes.info);
  PictureLayout layout;
  if (!LayOutPicture(planes.info.width, planes.info.height, planes.info.chromaFormat,
                     headerEnabled != 0, &layout)) {
    return false;
  }
  uint8_t* buffer = session.CopyPicture(layout, &planes);
  if (!buffer) return false;
  lastWidth = planes.info.width;
  lastHeight = planes.info.height;
  if (headerEnabled) WriteDecodedPictureHeader(buffer, layout, lastWidth, lastHeight);
  *picture = buffer;
  *pictureSize = layout.byteCount;
  return true;
}

bool CH265Dec::DeliverReleased(int32_t result, uint8_t** picture, int32_t* pictureSize) noexcept {
  if (result < 0) return false;
  for (; result > 0; result = hevcNextPicture(session.handle())) {
    if (!DeliverPicture(picture, pictureSize)) {
      hevcDiscard(session.handle());
      return false;
    }
  }
  return true;
}

namespace {

constexpr uint32_t kEndOfBitstream = 37;

// A buffer of one end-of-bitstream unit and nothing else: the drain request. (An end of sequence
// may come between two coded video sequences of one stream, so it is decoded as such.)
bool IsDrainRequest(const uint8_t* data, size_t size) noexcept {
  StartCodeSplitter split(data, size);
  UnitSpan unit;
  if (!split.Next(&unit) || unit.size < 2 || unit.offset == 0) return false;
  const uint32_t type = (data[unit.offset] >> 1) & 0x3F;
  UnitSpan next;
  return type == kEndOfBitstream && !split.Next(&next);
}

}  // namespace

int32_t CH265Dec::Decode(const uint8_t* data, int32_t size, uint8_t** picture,
                         int32_t* pictureSize) noexcept {
  if (!session.IsOpen() || !data || size < 4 || !picture || !pictureSize) return 0;
  if (size == 4) return 1;
  if (IsDrainRequest(data, static_cast<size_t>(size))) return Drain(picture, pictureSize) ? 1 : 0;
  draining = false;
  StartCodeSplitter split(data, static_cast<size_t>(size));
  for (UnitSpan unit; split.Next(&unit);) {
    const int32_t result =
        hevcDecode(session.handle(), data + unit.offset, static_cast<int32_t>(unit.size));
    if (!DeliverReleased(result, picture, pictureSize)) return 0;
  }
  if (!DeliverReleased(hevcEndOfBuffer(session.handle(), false), picture, pictureSize)) return 0;
  return hevcTakeLostPicture(session.handle(), false) ? 0 : 1;
}

bool CH265Dec::Drain(uint8_t** picture, int32_t* pictureSize) noexcept {
  // The first request drains the decoder; the pictures it released wait in the handle and
  // each later request hands over the next one.
  const int32_t result =
      draining ? hevcNextPicture(session.handle()) : hevcDrain(session.handle(), false);
  draining = result > 0;
  if (hevcTakeLostPicture(session.handle(), false)) {
    hevcDiscard(session.handle());
    draining = false;
    return false;
  }
  if (result <= 0) return result == 0;
  if (DeliverPicture(picture, pictureSize)) return true;
  hevcDiscard(session.handle());
  draining = false;
  return false;
}

int32_t CH265Dec::Control(int32_t id, int32_t* value, int32_t reserved) noexcept {
  (void)reserved;
  if (id != CTRL_GET_WIDTH && id != CTRL_GET_HEIGHT && id != CTRL_SET_HEADER) return 0;
  if (!value) return 0;
  if (id == CTRL_GET_WIDTH) {
    *value = lastWidth;
  } else if (id == CTRL_GET_HEIGHT) {
    *value = lastHeight;
  } else {
    headerEnabled = *value;
  }
  return 1;
}

}  // namespace vellum
