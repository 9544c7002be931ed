// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// libavcodec and libyuv doing a decode the direct way.
#include "avcodec_peer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}
#include <libyuv/convert_argb.h>

#include <cstring>

#include "vellum/vellumDecoder.h"

namespace vellum::bench {

// Feeds HEVC access units one by one to a single-threaded libavcodec context, keeps the received
// picture in one shared frame, and converts or compares that picture. Decode fills the frame that
// Convert and SamePicture read, so both return false while it is empty, as it is before the first
// Decode and after Restart or Release. Allocations that fail leave null members, which the methods
// test for. A unit's padding is added to bytes while size keeps the real length, because only that
// length goes into the packet.
PaddedUnit::PaddedUnit(const Bytes& unit) : bytes(unit), size(unit.size()) {
  bytes.resize(unit.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
}

AvcodecPeer::AvcodecPeer() {
  ctx_ = avcodec_alloc_context3(avcodec_find_decoder(AV_CODEC_ID_HEVC));
  if (ctx_) {
    ctx_->thread_count = 1;
    // A failed open frees the context and sets ctx_ to null, so Decode returns false from then on
    // and Restart skips the flush.
    if (avcodec_open2(ctx_, nullptr, nullptr) < 0) avcodec_free_context(&ctx_);
  }
  frame_ = av_frame_alloc();
  packet_ = av_packet_alloc();
}

AvcodecPeer::~AvcodecPeer() {
  av_packet_free(&packet_);
  av_frame_free(&frame_);
  avcodec_free_context(&ctx_);
}

bool AvcodecPeer::Decode(const PaddedUnit& unit) {
  if (!ctx_ || !frame_ || !packet_ || unit.size > static_cast<size_t>(INT32_MAX)) return false;
  // Dropping the old picture first means that a failed send leaves nothing that Convert or
  // SamePicture could take for this unit's picture.
  av_frame_unref(frame_);
  // The packet borrows the unit's bytes without a buffer reference; libavcodec copies such data on
  // sending.
  packet_->data = const_cast<uint8_t*>(unit.bytes.data());
  packet_->size = static_cast<int>(unit.size);
  if (avcodec_send_packet(ctx_, packet_) < 0) return false;
  return avcodec_receive_frame(ctx_, frame_) == 0;
}

bool AvcodecPeer::Convert(int32_t format, uint8_t* out) const {
  const AVFrame* f = frame_;
  if (!f || !f->data[0]) return false;
  const bool is444 = f->format == AV_PIX_FMT_YUV444P || f->format == AV_PIX_FMT_YUVJ444P;
  const bool is420 = f->format == AV_PIX_FMT_YUV420P || f->format == AV_PIX_FMT_YUVJ420P;
  const int w = f->width, h = f->height;
  // Our formats put red first: libyuv's ABGR and RAW, which are its ARGB
  // and RGB24 paths with U and V exchanged and the matching constants.
  const uint8_t *y = f->data[0], *u = f->data[1], *v = f->data[2];
  const int ys = f->linesize[0], us = f->linesize[1], vs = f->linesize[2];
  int result = -1;
  if (format == VELLUM_OUT_RGBA) {
    if (is444) result = libyuv::I444ToABGR(y, ys, u, us, v, vs, out, w * 4, w, h);
    if (is420) {
      result =
          libyuv::I420ToARGBMatrixFilter(y, ys, v, vs, u, us, out, w * 4,
                                         &libyuv::kYvuI601Constants, w, h, libyuv::kFilterBilinear);
    }
  } else if (format == VELLUM_OUT_RGB24) {
    if (is444) result = libyuv::I444ToRAW(y, ys, u, us, v, vs, out, w * 3, w, h);
    if (is420) {
      result = libyuv::I420ToRGB24MatrixFilter(y, ys, v, vs, u, us, out, w * 3,
                                               &libyuv::kYvuI601Constants, w, h,
                                               libyuv::kFilterBilinear);
    }
  }
  return result == 0;
}

bool AvcodecPeer::SamePicture(const uint8_t* planar, size_t size) const {
  const AVFrame* f = frame_;
  if (!f || !f->data[0]) return false;
  const bool is444 = f->format == AV_PIX_FMT_YUV444P || f->format == AV_PIX_FMT_YUVJ444P;
  const bool is420 = f->format == AV_PIX_FMT_YUV420P || f->format == AV_PIX_FMT_YUVJ420P;
  if (!is444 && !is420) return false;
  size_t at = 0;
  for (int p = 0; p < 3; ++p) {
    // Chroma sizes round up: a 4:2:0 picture 5 pixels wide has 3 chroma samples per row.
    const size_t w = static_cast<size_t>(p == 0 || is444 ? f->width : (f->width + 1) / 2);
    const int h = p == 0 || is444 ? f->height : (f->height + 1) / 2;
    for (int row = 0; row < h; ++row, at += w) {
      // The length test comes first, so a short buffer is never read past its end; at never passes
      // size, so the subtraction cannot wrap.
      if (size - at < w ||
          std::memcmp(planar + at, f->data[p] + static_cast<ptrdiff_t>(row) * f->linesize[p], w) !=
              0) {
        return false;
      }
    }
  }
  // Surplus bytes count as a difference too: 320x240 in 4:2:0 needs exactly 76800 + 2 * 19200 =
  // 115200.
  return at == size;
}

void AvcodecPeer::Restart() {
  Release();
  if (ctx_) avcodec_flush_buffers(ctx_);
}

void AvcodecPeer::Release() {
  if (frame_) av_frame_unref(frame_);
}

}  // namespace vellum::bench
