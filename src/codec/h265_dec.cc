// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// H265Dec: opening, the per-unit decode loop, picture delivery and the control ids.
#include "codec/h265_dec.h"

#include "codec/start_code_split.h"

namespace vellum {

namespace {

constexpr int32_t kCodecTypeHevc = 12;
constexpr int32_t kMaxRoundedSide = 65535;
constexpr uint32_t kWeakestClass = 100;
constexpr int64_t kRowAlignment = 64;

// x rounded up to a multiple of 8 with division toward zero, as 32-bit code would do it but
// without overflow: ((x + 7) / 8) * 8.
int64_t RoundUp8(int32_t x) noexcept {
  return (static_cast<int64_t>(x) + 7) / 8 * 8;
}

}  // namespace

H265Dec::H265Dec() noexcept
    : nominalWidth(0),
      nominalHeight(0),
      lastWidth(0),
      lastHeight(0),
      callbackFn(nullptr),
      callbackContext2(nullptr),
      callbackContext(nullptr),
      headerEnabled(0),
      fixedSize(0),
      configuredWidth(0),
      configuredHeight(0),
      lumaOnlyNext(0),
      skipLoopFilter(0),
      lastPicture444(0),
      callTag(0),
      planeSink(nullptr),
      sinkContext(nullptr),
      planes() {}

H265Dec::~H265Dec() = default;

void H265Dec::DeliverInPlace(PlaneSink* sink, void* context) noexcept {
  planeSink = sink;
  sinkContext = context;
}

int32_t H265Dec::Open(OpenParams params, int32_t reserved) noexcept {
  (void)reserved;
  (void)session.Close();  // an open decoder is closed first, also when this Open fails
  nominalWidth = params.word[1];
  nominalHeight = params.word[2];
  if (!fixedSize) {
    // Pictures delivered in place need no buffer.
    return session.Open(planeSink ? 0 : kDefaultPlaneBytes, DecoderSession::Buffer::kGrowing, 0,
                        !planeSink)
               ? 1
               : 0;
  }
  const int64_t w8 = RoundUp8(configuredWidth);
  const int64_t h8 = RoundUp8(configuredHeight);
  const int64_t room = 3 * (h8 + 1) * w8;
  if (room < 0 || room > INT32_MAX || w8 > kMaxRoundedSide || h8 > kMaxRoundedSide) return 0;
  // libavcodec checks the picture it allocates with each row padded to its alignment, at most
  // 64 samples. This bound admits every picture that the size check admits and that is not
  // taller than H8: (w + 63) x h stays within (W8 + 63) x H8 for w <= W8 as for w x h <= W8 x H8.
  const int64_t maxPixels = (w8 + kRowAlignment - 1) * h8;
  // A host's buffer is its own choice of size: allocated now and kept until Close, so its
  // address holds for every picture. In-place delivery needs none.
  return session.Open(planeSink ? 0 : static_cast<size_t>(room),
                      planeSink ? DecoderSession::Buffer::kGrowing : DecoderSession::Buffer::kFixed,
                      maxPixels, !planeSink)
             ? 1
             : 0;
}

int32_t H265Dec::Close() noexcept {
  return session.Close() ? 1 : 0;
}

int32_t H265Dec::GetCodecType(int32_t* type) noexcept {
  if (!type) return 0;
  *type = kCodecTypeHevc;
  return 1;
}

int32_t H265Dec::SetCallback(void* context, DecodeCallback callback, void* context2) noexcept {
  callbackContext = context;
  callbackFn = callback;
  callbackContext2 = context2;
  return 1;
}

int32_t H265Dec::GetDefaultParams(DefaultParams** params, int32_t reserved) noexcept {
  (void)reserved;
  if (!params || !*params) return 0;
  const uint32_t score = cpuScore.GetScore();
  DefaultParams* out = *params;
  out->width = 1280;
  out->height = 720;
  out->clockRate = 90000;
  out->frameRate = 15;
  out->zero = 0;
  out->cpuLevel = score == kWeakestClass ? 4 : 6;
  return 1;
}

bool H265Dec::DeliverPicture() noexcept {
  hevcGetPictureInfo(session.handle(), &planes.info);
  const int32_t width = planes.info.width;
  const int32_t height = planes.info.height;
  lastPicture444 = planes.info.chromaFormat == kChroma444 ? 1 : 0;
  if (fixedSize) {
    // Room of the configured size as it stands now; the buffer check below covers a size
    // changed since Open.
    const int64_t room = (static_cast<int64_t>(configuredHeight) + 7) / 8 *
                         ((static_cast<int64_t>(configuredWidth) + 7) / 8) * 64;
    if (room < static_cast<int64_t>(width) * height) return false;
  }
  // The layout refuses what no buffer could hold (4:2:2, a byte count above 32 bits); pictures
  // delivered in place are refused alike.
  PictureLayout layout;
  if (!LayOutPicture(width, height, planes.info.chromaFormat, headerEnabled != 0, &layout)) {
    return false;
  }
  if (planeSink) {
    PlanePicture picture;
    if (!hevcViewPicture(session.handle(), &picture)) return false;
    lastWidth = picture.width;
    lastHeight = picture.height;
    planeSink(sinkContext, picture, hevcPictureTag(session.handle()));
    return true;
  }
  uint8_t* buffer = session.CopyPicture(layout, &planes);
  if (!buffer) return false;
  lastWidth = planes.info.width;
  lastHeight = planes.info.height;
  if (lastWidth == 0) return true;
  if (headerEnabled) WriteDecodedPictureHeader(buffer, layout, lastWidth, lastHeight);
  if (callbackFn) callbackFn(callbackContext, buffer, layout.byteCount, callTag, 0.0f);
  return true;
}

H265Dec::Outcome H265Dec::DeliverReleased(int32_t result) noexcept {
  if (result < 0) return Outcome::kDecodeError;
  for (; result > 0; result = hevcNextPicture(session.handle())) {
    if (!DeliverPicture()) {
      hevcDiscard(session.handle());
      return Outcome::kDeliveryFailed;
    }
  }
  return Outcome::kDelivered;
}

int32_t H265Dec::Decode(const uint8_t* data, int32_t size, uint32_t tag,
                        int32_t reserved) noexcept {
  (void)reserved;
  if (!session.IsOpen() || !data || size < 4) return 0;
  if (size == 4) {
    lumaOnlyNext = 0;
    return 1;
  }
  callTag = tag;
  hevcSetTag(session.handle(), tag);
  StartCodeSplitter split(data, static_cast<size_t>(size));
  Outcome outcome = Outcome::kDelivered;
  for (UnitSpan unit; outcome == Outcome::kDelivered && split.Next(&unit);) {
    const int32_t result =
        hevcDecodeWithFlags(session.handle(), data + unit.offset, static_cast<int32_t>(unit.size),
                            lumaOnlyNext != 0, skipLoopFilter != 0);
    outcome = DeliverReleased(result);
  }
  if (outcome == Outcome::kDelivered) {
    outcome = DeliverReleased(hevcEndOfBuffer(session.handle(), true));
  }
  // A picture left open by an earlier call and not continued by this one.
  if (outcome == Outcome::kDelivered && hevcTakeLostPicture(session.handle(), true)) {
    outcome = Outcome::kDecodeError;
  }
  lumaOnlyNext = 0;
  if (outcome == Outcome::kDecodeError) lastPicture444 = 0;
  return outcome == Outcome::kDelivered ? 1 : 0;
}

int32_t H265Dec::Drain() noexcept {
  if (!session.IsOpen()) return 0;
  Outcome outcome = DeliverReleased(hevcDrain(session.handle(), true));
  if (outcome == Outcome::kDelivered && hevcTakeLostPicture(session.handle(), true)) {
    outcome = Outcome::kDecodeError;
  }
  if (outcome == Outcome::kDecodeError) lastPicture444 = 0;
  return outcome == Outcome::kDelivered ? 1 : 0;
}

int32_t H265Dec::Control(int32_t id, int32_t* value, int32_t reserved) noexcept {
  (void)reserved;
  switch (id) {
    case CTRL_LUMA_ONLY_NEXT:
      lumaOnlyNext = 1;
      return 1;
    case CTRL_SKIP_LOOP_FILTER:
      skipLoopFilter = 1;
      return 1;
    case CTRL_DRAIN:
      return Drain();
    case CTRL_GET_WIDTH:
    case CTRL_GET_HEIGHT:
    case CTRL_SET_HEADER:
    case CTRL_SET_FIXED_SIZE:
    case CTRL_SET_WIDTH:
    case CTRL_SET_HEIGHT:
    case CTRL_GET_IS444:
      break;
    default:
      return 0;
  }
  if (!value) return 0;
  switch (id) {
    case CTRL_GET_WIDTH:
      *value = lastWidth;
      return 1;
    case CTRL_GET_HEIGHT:
      *value = lastHeight;
      return 1;
    case CTRL_SET_HEADER:
      headerEnabled = *value;
      return 1;
    case CTRL_SET_FIXED_SIZE:
      fixedSize = *value;
      return 1;
    case CTRL_SET_WIDTH:
      configuredWidth = *value;
      return 1;
    case CTRL_SET_HEIGHT:
      configuredHeight = *value;
      return 1;
    default:  // CTRL_GET_IS444 writes the flag but reports 0
      *value = lastPicture444;
      return 0;
  }
}

}  // namespace vellum
