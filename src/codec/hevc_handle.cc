// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The HEVC decoder handle over libavcodec's send-packet / receive-frame interface.
#include "codec/hevc_handle.h"

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/pixfmt.h>
}

#include "base/allocator.h"
#include "codec/nal_unit.h"

namespace vellum {

namespace {

struct ContextDeleter {
  void operator()(AVCodecContext* context) const noexcept { avcodec_free_context(&context); }
};
struct FrameDeleter {
  void operator()(AVFrame* frame) const noexcept { av_frame_free(&frame); }
};
struct PacketDeleter {
  void operator()(AVPacket* packet) const noexcept { av_packet_free(&packet); }
};
struct BytesDeleter {
  void operator()(uint8_t* bytes) const noexcept { base::Free(bytes); }
};

using ContextPtr = std::unique_ptr<AVCodecContext, ContextDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;

// Added to the level of every log line of our decoding contexts (AV_LOG_FATAL 8 to
// AV_LOG_TRACE 56), so that libavcodec's messages rank above AV_LOG_TRACE, the most verbose
// named level a host can choose, and the default logger drops them. That logger compares only the
// level's low 8 bits, so the shifted levels must stay below 256: 8 + 192 to 56 + 192. Scoped
// to our contexts: the process-wide level and callback belong to the host.
constexpr int kLogLevelOffset = 192;

#if VELLUM_LEAN_LIBAVCODEC
void DropLogLine(void* context, int level, const char* format, va_list args) {
  (void)context;
  (void)level;
  (void)format;
  (void)args;
}

// This libavcodec is linked into the library with its symbols hidden, so its log settings are
// ours alone: nothing it logs reaches the host's streams, also what libavutil logs on contexts
// of its own (image-size checks, parameter-set parsers), which the offset does not reach.
void SilenceLibavcodec() noexcept {
  static const bool silenced = [] {
    av_log_set_callback(DropLogLine);
    return true;
  }();
  (void)silenced;
}
#else
// The system's libavcodec is shared with the host: its process-wide log settings stay the
// host's, and only the offset on our contexts applies.
void SilenceLibavcodec() noexcept {}
#endif

constexpr uint8_t kStartCode[3] = {0, 0, 1};
// An AVPacket's size is an int; the padding libavcodec may read past the end is part of the
// allocation.
constexpr size_t kMaxAccessUnitBytes = INT32_MAX - AV_INPUT_BUFFER_PADDING_SIZE;

constexpr char kDecodeErrorMessage[] = "Error while decoding frame \n";

// Planar 8-bit layouts the handle delivers. GBRP is what libavcodec reports for 4:4:4 coded
// with the identity (RGB) matrix; its planes G, B, R are the coded planes in coded order, so
// it is delivered as 4:4:4.
bool MapPixelFormat(int format, int32_t* chromaFormat) noexcept {
  switch (format) {
    case AV_PIX_FMT_YUV420P:
    case AV_PIX_FMT_YUVJ420P:
      *chromaFormat = kChroma420;
      return true;
    case AV_PIX_FMT_YUV422P:
    case AV_PIX_FMT_YUVJ422P:
      *chromaFormat = kChroma422;
      return true;
    case AV_PIX_FMT_YUV444P:
    case AV_PIX_FMT_YUVJ444P:
    case AV_PIX_FMT_GBRP:
      *chromaFormat = kChroma444;
      return true;
    default:
      return false;
  }
}

// Horizontal and vertical chroma subsampling shifts.
void ChromaShifts(int32_t chromaFormat, int* shiftX, int* shiftY) noexcept {
  *shiftX = chromaFormat == kChroma444 ? 0 : 1;
  *shiftY = chromaFormat == kChroma420 ? 1 : 0;
}

// A frame the copy can work on: a supported format, three planes, and a cropping window that
// leaves at least one sample in each direction.
bool IsDeliverable(const AVFrame* frame) noexcept {
  int32_t chromaFormat;
  if (!MapPixelFormat(frame->format, &chromaFormat)) return false;
  if (!frame->data[0] || !frame->data[1] || !frame->data[2]) return false;
  if (frame->width <= 0 || frame->height <= 0) return false;
  const size_t width = static_cast<size_t>(frame->width);
  const size_t height = static_cast<size_t>(frame->height);
  if (frame->crop_left >= width || frame->crop_right >= width - frame->crop_left) return false;
  if (frame->crop_top >= height || frame->crop_bottom >= height - frame->crop_top) return false;
  return true;
}

}  // namespace

struct HevcHandle {
  const AVCodec* decoder = nullptr;
  ContextPtr context;
  PacketPtr packet;

  // The access unit being collected: units behind 00 00 01 start codes, then room for the
  // zeroed padding.
  std::unique_ptr<uint8_t, BytesDeleter> unitBytes;
  size_t unitSize = 0;
  size_t unitCapacity = 0;
  bool haveVcl = false;
  uint32_t tag = 0;  // packet timestamp of the access units submitted from now on

  // A caller's buffer ended inside a picture, which libavcodec keeps open for the slice segments
  // of later calls (holdIncomplete); incompleteHeld until it is complete or given up, and
  // pictureLost once given up, until hevcTakeLostPicture.
  bool holdIncomplete = false;
  bool incompleteHeld = false;
  bool pictureLost = false;

  // Pictures released by libavcodec, in output order: frames[head, count) are undelivered,
  // frames[head] is the current one. Slots beyond count are empty frames kept for reuse.
  FramePtr* frames = nullptr;
  size_t frameSlots = 0;
  size_t head = 0;
  size_t count = 0;

  ~HevcHandle() {
    for (size_t i = 0; i < frameSlots; ++i) frames[i].~FramePtr();
    base::Free(frames);
  }
};

namespace {

void DropPictures(HevcHandle* handle) noexcept {
  for (size_t i = handle->head; i < handle->count; ++i) av_frame_unref(handle->frames[i].get());
  handle->head = 0;
  handle->count = 0;
}

void DropUnits(HevcHandle* handle) noexcept {
  handle->unitSize = 0;
  handle->haveVcl = false;
}

[[nodiscard]] int32_t Fail(HevcHandle* handle) noexcept {
  DropPictures(handle);
  DropUnits(handle);
  handle->incompleteHeld = false;
  handle->pictureLost = false;
  return -1;
}

// The picture left open is not continued: it is lost.
void GiveUpIncomplete(HevcHandle* handle) noexcept {
  if (!handle->incompleteHeld) return;
  handle->incompleteHeld = false;
  handle->pictureLost = true;
}

[[nodiscard]] int32_t Report(int32_t result, bool reportErrors) noexcept {
  if (result < 0 && reportErrors) std::fputs(kDecodeErrorMessage, stderr);
  return result;
}

// An empty frame in slot `count`, growing the slot array when needed.
[[nodiscard]] AVFrame* NextSlot(HevcHandle* handle) noexcept {
  if (handle->count == handle->frameSlots) {
    const size_t slots = handle->frameSlots ? handle->frameSlots * 2 : 2;
    auto* grown = static_cast<FramePtr*>(base::AllocArray(slots, sizeof(FramePtr)));
    if (!grown) return nullptr;
    for (size_t i = 0; i < handle->frameSlots; ++i) {
      new (&grown[i]) FramePtr(std::move(handle->frames[i]));
      handle->frames[i].~FramePtr();
    }
    for (size_t i = handle->frameSlots; i < slots; ++i) new (&grown[i]) FramePtr();
    base::Free(handle->frames);
    handle->frames = grown;
    handle->frameSlots = slots;
  }
  FramePtr& slot = handle->frames[handle->count];
  if (!slot) slot.reset(av_frame_alloc());
  return slot.get();
}

// Takes every picture libavcodec releases now. 0 on success, -1 on an error or a picture the
// handle cannot deliver. A picture released before all its blocks were decoded is held open
// instead when the caller's buffer ended inside it (mayContinue) and the handle holds such
// pictures: libavcodec outputs it again once later slice segments complete it.
[[nodiscard]] int32_t ReceivePictures(HevcHandle* handle, bool mayContinue) noexcept {
  for (;;) {
    AVFrame* frame = NextSlot(handle);
    if (!frame) return -1;
    const int ret = avcodec_receive_frame(handle->context.get(), frame);
    if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF) return 0;
    if (ret < 0) return -1;
    // The patched lean libavcodec flags a picture whose CTBs were not all decoded from the
    // data; the system's flags nothing here, but its decode errors fail the packet.
    if (IsDeliverable(frame) && !frame->decode_error_flags &&
        (frame->flags & AV_FRAME_FLAG_CORRUPT) && handle->holdIncomplete && mayContinue) {
      av_frame_unref(frame);
      handle->incompleteHeld = true;
      continue;
    }
    if (!IsDeliverable(frame) || (frame->flags & AV_FRAME_FLAG_CORRUPT) ||
        frame->decode_error_flags) {
      av_frame_unref(frame);
      return -1;
    }
    handle->incompleteHeld = false;
    ++handle->count;
  }
}

// Takes and drops whatever libavcodec still has to give after a failure, so that the next
// packet is not refused for output nobody collected.
void DiscardDecoderOutput(HevcHandle* handle) noexcept {
  AVFrame* frame = NextSlot(handle);
  if (!frame) return;
  while (avcodec_receive_frame(handle->context.get(), frame) >= 0) av_frame_unref(frame);
}

// The sequence parameter set that a slice activates sets the context's pixel format, also when
// the slice's picture is held back for reordering. Only checked after slices: parameter sets
// alone leave the format of the previous stream in place.
[[nodiscard]] bool StreamFormatSupported(const HevcHandle* handle, bool hadSlices) noexcept {
  if (!hadSlices) return true;
  const int format = handle->context->pix_fmt;
  int32_t chromaFormat;
  return format == AV_PIX_FMT_NONE || MapPixelFormat(format, &chromaFormat);
}

// Hands the collected access unit to libavcodec (nothing when none is collected) and takes the
// pictures it releases; mayContinue when the caller's buffer, not the next access unit, ended
// it. Positive when a picture is ready, 0 when not, -1 on failure.
[[nodiscard]] int32_t SubmitAccessUnit(HevcHandle* handle, bool mayContinue) noexcept {
  if (handle->unitSize == 0) return handle->head < handle->count ? 1 : 0;
  uint8_t* bytes = handle->unitBytes.get();
  std::memset(bytes + handle->unitSize, 0, AV_INPUT_BUFFER_PADDING_SIZE);
  AVPacket* packet = handle->packet.get();
  packet->data = bytes;
  packet->size = static_cast<int>(handle->unitSize);
  // libavcodec gives each picture the timestamp of the packet that began it, also when the
  // picture comes out of a later packet or a drain.
  packet->pts = handle->tag;
  packet->dts = AV_NOPTS_VALUE;
  // Not reference-counted: libavcodec copies the bytes.
  const int sent = avcodec_send_packet(handle->context.get(), packet);
  packet->data = nullptr;
  packet->size = 0;
  const bool hadSlices = handle->haveVcl;
  DropUnits(handle);
  if (sent < 0 || ReceivePictures(handle, mayContinue) < 0 ||
      !StreamFormatSupported(handle, hadSlices)) {
    const int32_t failed = Fail(handle);
    DiscardDecoderOutput(handle);
    return failed;
  }
  return handle->head < handle->count ? 1 : 0;
}

// Appends 00 00 01 and the unit to the collected access unit.
[[nodiscard]] bool AppendUnit(HevcHandle* handle, const uint8_t* unit, size_t size) noexcept {
  const size_t used = handle->unitSize;
  if (size > kMaxAccessUnitBytes - sizeof(kStartCode) ||
      used > kMaxAccessUnitBytes - sizeof(kStartCode) - size) {
    return false;
  }
  const size_t needed = used + sizeof(kStartCode) + size + AV_INPUT_BUFFER_PADDING_SIZE;
  if (needed > handle->unitCapacity) {
    size_t capacity = handle->unitCapacity ? handle->unitCapacity : 4096;
    while (capacity < needed) capacity = capacity > SIZE_MAX / 2 ? needed : capacity * 2;
    auto* grown = static_cast<uint8_t*>(base::Alloc(capacity));
    if (!grown) return false;
    if (used) std::memcpy(grown, handle->unitBytes.get(), used);
    handle->unitBytes.reset(grown);
    handle->unitCapacity = capacity;
  }
  uint8_t* end = handle->unitBytes.get() + used;
  std::memcpy(end, kStartCode, sizeof(kStartCode));
  std::memcpy(end + sizeof(kStartCode), unit, size);
  handle->unitSize = used + sizeof(kStartCode) + size;
  return true;
}

[[nodiscard]] int32_t TakeUnit(HevcHandle* handle, const uint8_t* unit, int32_t size) noexcept {
  DropPictures(handle);
  if (size == 0) return 0;
  const NalUnitKind kind = ClassifyNalUnit(unit, static_cast<size_t>(size));
  int32_t result = 0;
  if (BeginsAccessUnit(kind, handle->haveVcl)) {
    result = SubmitAccessUnit(handle, false);
    if (result < 0) return result;
  }
  // Only a further slice segment continues a picture left open.
  if (kind.beginsPicture || kind.beginsAfterVcl) GiveUpIncomplete(handle);
  if (!AppendUnit(handle, unit, static_cast<size_t>(size))) return Fail(handle);
  if (kind.vcl) handle->haveVcl = true;
  return result;
}

const AVFrame* CurrentPicture(const HevcHandle* handle) noexcept {
  return handle->head < handle->count ? handle->frames[handle->head].get() : nullptr;
}

void FillPictureInfo(const AVFrame* frame, PictureInfo* info) noexcept {
  *info = PictureInfo{};
  if (!frame) return;
  for (int i = 0; i < 3; ++i) info->strides[i] = frame->linesize[i];
  info->bitDepth = 8;
  // IsDeliverable keeps the window inside the frame, so these stay positive.
  info->width = frame->width - static_cast<int32_t>(frame->crop_left + frame->crop_right);
  info->height = frame->height - static_cast<int32_t>(frame->crop_top + frame->crop_bottom);
  (void)MapPixelFormat(frame->format, &info->chromaFormat);
  info->timestamp = 0;
}

void CopyPlane(const uint8_t* source, ptrdiff_t sourceStride, size_t left, size_t top, size_t width,
               size_t height, uint8_t* destination) noexcept {
  const uint8_t* row = source + static_cast<ptrdiff_t>(top) * sourceStride + left;
  for (size_t r = 0; r < height; ++r) {
    std::memcpy(destination + r * width, row, width);
    row += sourceStride;
  }
}

}  // namespace

HevcHandle* hevcOpen(int64_t maxPixels, bool holdIncomplete) noexcept {
  SilenceLibavcodec();
  HevcHandle* handle = base::New<HevcHandle>();
  if (!handle) return nullptr;
  handle->decoder = avcodec_find_decoder(AV_CODEC_ID_HEVC);
  handle->packet.reset(av_packet_alloc());
  if (handle->decoder) handle->context.reset(avcodec_alloc_context3(handle->decoder));
  AVCodecContext* context = handle->context.get();
  if (!handle->decoder || !handle->packet || !context) {
    base::Delete(handle);
    return nullptr;
  }
  context->log_level_offset = kLogLevelOffset;
  context->thread_count = 1;
  context->thread_type = FF_THREAD_SLICE;
  // A slice that fails to decode fails its access unit instead of being skipped.
  context->err_recognition = (context->err_recognition & ~AV_EF_CRCCHECK) | AV_EF_EXPLODE;
  // The frame keeps its conformance window as crop_* fields; the copy applies it exactly.
  // libavcodec's own cropping would keep unaligned left columns.
  context->apply_cropping = 0;
  // libavcodec checks every picture it allocates against max_pixels; its parameter-set
  // tables are bounded by its own size check of the SPS only.
  if (maxPixels > 0) context->max_pixels = maxPixels;
  handle->holdIncomplete = holdIncomplete;
  if (avcodec_open2(context, handle->decoder, nullptr) < 0) {
    base::Delete(handle);
    return nullptr;
  }
  return handle;
}

int32_t hevcDecode(HevcHandle* handle, const uint8_t* unit, int32_t size) noexcept {
  if (!handle || size < 0 || (size > 0 && !unit)) return -1;
  return TakeUnit(handle, unit, size);
}

int32_t hevcDecodeWithFlags(HevcHandle* handle, const uint8_t* unit, int32_t size,
                            bool skipChromaIntraPrediction, bool skipInLoopFilters) noexcept {
  if (!handle || size < 0 || (size > 0 && !unit)) return -1;
  // Decoding the chroma normally is always allowed; libavcodec has no switch for it.
  (void)skipChromaIntraPrediction;
  // libavcodec's HEVC decoder skips both deblocking and SAO of every CTB at AVDISCARD_ALL.
  if (skipInLoopFilters) handle->context->skip_loop_filter = AVDISCARD_ALL;
  return Report(TakeUnit(handle, unit, size), true);
}

int32_t hevcEndOfBuffer(HevcHandle* handle, bool reportErrors) noexcept {
  if (!handle) return -1;
  DropPictures(handle);
  return Report(SubmitAccessUnit(handle, true), reportErrors);
}

int32_t hevcDrain(HevcHandle* handle, bool reportErrors) noexcept {
  if (!handle) return -1;
  DropPictures(handle);
  int32_t result = SubmitAccessUnit(handle, false);
  GiveUpIncomplete(handle);
  if (result >= 0) {
    // A null packet starts draining; receive_frame then returns every held picture, then EOF.
    if (avcodec_send_packet(handle->context.get(), nullptr) < 0 ||
        ReceivePictures(handle, false) < 0) {
      result = Fail(handle);
    } else {
      result = handle->head < handle->count ? 1 : 0;
    }
  }
  // Leaves draining mode; the pictures already received keep their own references.
  avcodec_flush_buffers(handle->context.get());
  return Report(result, reportErrors);
}

void hevcSetTag(HevcHandle* handle, uint32_t tag) noexcept {
  if (handle) handle->tag = tag;
}

uint32_t hevcPictureTag(const HevcHandle* handle) noexcept {
  const AVFrame* frame = handle ? CurrentPicture(handle) : nullptr;
  if (!frame || frame->pts < 0 || frame->pts > UINT32_MAX) return 0;
  return static_cast<uint32_t>(frame->pts);
}

int32_t hevcNextPicture(HevcHandle* handle) noexcept {
  if (!handle || handle->head >= handle->count) return 0;
  av_frame_unref(handle->frames[handle->head].get());
  ++handle->head;
  if (handle->head < handle->count) return 1;
  handle->head = 0;
  handle->count = 0;
  return 0;
}

void hevcDiscard(HevcHandle* handle) noexcept {
  if (!handle) return;
  DropPictures(handle);
  DropUnits(handle);
  handle->incompleteHeld = false;
}

bool hevcTakeLostPicture(HevcHandle* handle, bool reportErrors) noexcept {
  if (!handle || !handle->pictureLost) return false;
  handle->pictureLost = false;
  (void)Report(-1, reportErrors);
  return true;
}

void hevcGetPictureInfo(HevcHandle* handle, PictureInfo* info) noexcept {
  if (!info) return;
  FillPictureInfo(handle ? CurrentPicture(handle) : nullptr, info);
}

int32_t hevcCopyPicture(HevcHandle* handle, OutputPlanes* planes) noexcept {
  if (!handle || !planes) return 0;
  const AVFrame* frame = CurrentPicture(handle);
  if (!frame || !planes->planes[0] || !planes->planes[1] || !planes->planes[2]) return 0;
  PictureInfo info;
  FillPictureInfo(frame, &info);
  int shiftX;
  int shiftY;
  ChromaShifts(info.chromaFormat, &shiftX, &shiftY);
  const size_t width = static_cast<size_t>(info.width);
  const size_t height = static_cast<size_t>(info.height);
  const size_t left = frame->crop_left;
  const size_t top = frame->crop_top;
  CopyPlane(frame->data[0], frame->linesize[0], left, top, width, height, planes->planes[0]);
  for (int c = 1; c < 3; ++c) {
    CopyPlane(frame->data[c], frame->linesize[c], left >> shiftX, top >> shiftY, width >> shiftX,
              height >> shiftY, planes->planes[c]);
  }
  planes->info = info;
  return info.width * info.height;
}

bool hevcViewPicture(const HevcHandle* handle, PlanePicture* picture) noexcept {
  if (!handle || !picture) return false;
  const AVFrame* frame = CurrentPicture(handle);
  if (!frame) return false;
  PictureInfo info;
  FillPictureInfo(frame, &info);
  if (info.chromaFormat == kChroma422) return false;
  int shiftX;
  int shiftY;
  ChromaShifts(info.chromaFormat, &shiftX, &shiftY);
  // Every row of the frame, padding columns aside, must fit its stride.
  const int64_t chromaWidth = (static_cast<int64_t>(frame->width) + shiftX) >> shiftX;
  if (frame->linesize[0] < frame->width || frame->linesize[1] < chromaWidth ||
      frame->linesize[2] < chromaWidth) {
    return false;
  }
  const size_t left = frame->crop_left;
  const size_t top = frame->crop_top;
  auto at = [&](int c, size_t column, size_t row) -> const uint8_t* {
    return frame->data[c] + row * static_cast<size_t>(frame->linesize[c]) + column;
  };
  picture->planes = {at(0, left, top),
                     at(1, left >> shiftX, top >> shiftY),
                     at(2, left >> shiftX, top >> shiftY),
                     frame->linesize[0],
                     frame->linesize[1],
                     frame->linesize[2]};
  picture->width = info.width;
  picture->height = info.height;
  picture->is444 = info.chromaFormat == kChroma444 ? 1 : 0;
  return true;
}

void hevcClose(HevcHandle* handle) noexcept {
  base::Delete(handle);
}

}  // namespace vellum
