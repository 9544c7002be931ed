// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The peer of the whole-decode benchmarks: libavcodec decoding whole access
// units on one open context with one thread, and libyuv converting its
// picture (bilinear chroma for 4:2:0) into the byte order of our formats.
#ifndef VELLUM_BENCH_AVCODEC_PEER_H_
#define VELLUM_BENCH_AVCODEC_PEER_H_

#include <cstddef>
#include <cstdint>

#include "bench_files.h"

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace vellum::bench {

// An access unit followed by the zero padding libavcodec reads past its end.
struct PaddedUnit {
  explicit PaddedUnit(const Bytes& unit);
  Bytes bytes;
  size_t size;
};

class AvcodecPeer {
 public:
  AvcodecPeer();
  ~AvcodecPeer();
  AvcodecPeer(const AvcodecPeer&) = delete;
  AvcodecPeer& operator=(const AvcodecPeer&) = delete;

  // Sends one access unit and receives its picture, which stays until the
  // next Decode or Release; false when libavcodec fails or holds it back.
  bool Decode(const PaddedUnit& unit);
  // Converts the received 8-bit 4:2:0 or 4:4:4 picture into `out`, width x
  // height pixels of VELLUM_OUT_RGBA or VELLUM_OUT_RGB24 (red first) packed
  // without padding; false for other formats or pictures.
  bool Convert(int32_t format, uint8_t* out) const;
  // Whether planar[0..size) is the received 8-bit 4:2:0 or 4:4:4 picture
  // as VELLUM_OUT_YUV_PLANAR packs it (each plane's rows without padding).
  bool SamePicture(const uint8_t* planar, size_t size) const;
  // Drops the pictures and references libavcodec holds, so that the next
  // unit starts a new sequence on the same context (its buffer pool kept).
  void Restart();
  // Gives the picture back to libavcodec.
  void Release();

  // The received picture (cropped planes), or null before the first Decode.
  const AVFrame* picture() const { return frame_; }

 private:
  AVCodecContext* ctx_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
};

}  // namespace vellum::bench

#endif  // VELLUM_BENCH_AVCODEC_PEER_H_
