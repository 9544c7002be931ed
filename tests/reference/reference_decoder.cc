// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Reference HEVC decoding for tests through libavcodec's parser and send/receive interface.
#include "reference/reference_decoder.h"

#include <cstdio>
#include <cstring>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/md5.h>
#include <libavutil/pixdesc.h>
}

namespace vellum::reference {

namespace {

// Decodes an HEVC byte stream with libavcodec into tightly packed 8-bit planes, and hashes planes
// or plain bytes for comparison. Parse cuts the stream into access units and hands each to a
// callback: SplitAccessUnits copies them out, while DecodeStream sends each as a packet and
// collects the finished frames through TakeFrame. A parse or decode failure discards the whole
// result, so callers get an empty vector rather than a partial one.
struct ParserDeleter {
  void operator()(AVCodecParserContext* parser) const { av_parser_close(parser); }
};
struct ContextDeleter {
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameDeleter {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketDeleter {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

// libavutil adds this offset to a message's level, and higher levels are less urgent: an error at
// 16 becomes 208, above the default threshold of 32, and is not printed.
constexpr int kQuiet = 192;

std::unique_ptr<AVCodecContext, ContextDeleter> NewContext(const AVCodec* codec) {
  std::unique_ptr<AVCodecContext, ContextDeleter> context(avcodec_alloc_context3(codec));
  if (context) {
    context->log_level_offset = kQuiet;
    context->thread_count = 1;
    // Crop left columns exactly; by default libavcodec keeps them to stay aligned.
    context->flags |= AV_CODEC_FLAG_UNALIGNED;
  }
  return context;
}

// Runs the parser over the stream and calls `sink` with each access unit it completes.
template <typename Sink>
bool Parse(const std::vector<uint8_t>& stream, Sink&& sink) {
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_HEVC);
  std::unique_ptr<AVCodecParserContext, ParserDeleter> parser(av_parser_init(AV_CODEC_ID_HEVC));
  auto context = NewContext(codec);
  if (!codec || !parser || !context) return false;
  // The parser reads up to AV_INPUT_BUFFER_PADDING_SIZE bytes past its input.
  std::vector<uint8_t> padded(stream);
  padded.resize(stream.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
  const uint8_t* data = padded.data();
  int left = static_cast<int>(stream.size());
  for (;;) {
    uint8_t* out = nullptr;
    int outSize = 0;
    // The output may point into the parser's own buffer or into the input, so a sink must copy the
    // bytes before it returns.
    const int used = av_parser_parse2(parser.get(), context.get(), &out, &outSize, data, left,
                                      AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
    if (used < 0) return false;
    data += used;
    left -= used;
    if (outSize > 0 && !sink(out, outSize)) return false;
    // The parser closes a unit only when it sees the next one begin, so the last is still held
    // when the input runs out. The first empty round therefore clears data and calls again with
    // size 0, which signals the end of the stream; an empty round after that leaves the loop.
    if (left == 0 && outSize == 0) {
      if (data == nullptr) break;
      data = nullptr;  // flush the parser's last access unit
    }
  }
  return true;
}

bool TakeFrame(const AVFrame* frame, std::vector<Picture>* pictures) {
  const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format));
  if (!desc || desc->nb_components < 3 || (desc->flags & AV_PIX_FMT_FLAG_PLANAR) == 0 ||
      desc->comp[0].depth != 8) {
    return false;
  }
  Picture picture;
  picture.width = frame->width;
  picture.height = frame->height;
  // Rounding up keeps the chroma sample of an odd last column: width 201 with a shift of 1 gives
  // 101, not 100.
  picture.chromaWidth = AV_CEIL_RSHIFT(frame->width, desc->log2_chroma_w);
  picture.chromaHeight = AV_CEIL_RSHIFT(frame->height, desc->log2_chroma_h);
  picture.pixelFormat = desc->name;
  // DecodeStream stores the access unit's index in pts, so a picture can be traced to its unit
  // even when output order differs from coding order.
  picture.accessUnit = frame->pts == AV_NOPTS_VALUE ? -1 : static_cast<int>(frame->pts);
  for (int c = 0; c < 3; ++c) {
    const int w = c ? picture.chromaWidth : picture.width;
    const int h = c ? picture.chromaHeight : picture.height;
    picture.planes[c].resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
      // Rows are copied one by one because linesize can exceed the width; the padding must not
      // reach the planes or their digest.
      std::memcpy(picture.planes[c].data() + static_cast<size_t>(y) * w,
                  frame->data[c] + static_cast<ptrdiff_t>(y) * frame->linesize[c], w);
    }
  }
  pictures->push_back(std::move(picture));
  return true;
}

}  // namespace

std::vector<std::vector<uint8_t>> SplitAccessUnits(const std::vector<uint8_t>& stream) {
  std::vector<std::vector<uint8_t>> units;
  const bool ok = Parse(stream, [&](const uint8_t* data, int size) {
    units.emplace_back(data, data + size);
    return true;
  });
  if (!ok) units.clear();
  return units;
}

std::vector<Picture> DecodeStream(const std::vector<uint8_t>& stream, const Options& options) {
  std::vector<Picture> pictures;
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_HEVC);
  auto context = NewContext(codec);
  std::unique_ptr<AVFrame, FrameDeleter> frame(av_frame_alloc());
  std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
  if (!codec || !context || !frame || !packet) return {};
  if (options.skipLoopFilter) context->skip_loop_filter = AVDISCARD_ALL;
  if (avcodec_open2(context.get(), codec, nullptr) < 0) return {};
  auto receive = [&]() {
    for (;;) {
      const int ret = avcodec_receive_frame(context.get(), frame.get());
      // Both codes are normal ends of a drain: the decoder wants another packet, or it has been
      // flushed completely.
      if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF) return true;
      if (ret < 0) return false;
      const bool taken = TakeFrame(frame.get(), &pictures);
      av_frame_unref(frame.get());
      if (!taken) return false;
    }
  };
  int accessUnit = 0;
  const bool ok = Parse(stream, [&](const uint8_t* data, int size) {
    if (av_new_packet(packet.get(), size) < 0) return false;
    std::memcpy(packet->data, data, size);
    packet->pts = accessUnit++;
    // Draining after each packet leaves the decoder ready to accept the next one, so any negative
    // result here counts as a failure.
    const int sent = avcodec_send_packet(context.get(), packet.get());
    av_packet_unref(packet.get());
    return sent >= 0 && receive();
  });
  // A null packet starts the flush, and the last receive collects pictures still held back for
  // reordering.
  if (!ok || avcodec_send_packet(context.get(), nullptr) < 0 || !receive()) return {};
  return pictures;
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return bytes;
  uint8_t chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof(chunk), file)) > 0) {
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  std::fclose(file);
  return bytes;
}

namespace {

std::string Md5Hex(const uint8_t (&digest)[16]) {
  char hex[33];
  // Each call writes two digits and a terminator that the next call overwrites; the last
  // terminator lands in hex[32], hence 33 bytes.
  for (int i = 0; i < 16; ++i) std::snprintf(hex + 2 * i, 3, "%02x", digest[i]);
  return std::string(hex, 32);
}

}  // namespace

// Hashes the samples picture by picture, plane 0 to 2, without their dimensions, so equal digests
// alone do not prove equal sizes. An empty string means the MD5 context could not be allocated.
std::string PlanesMd5(const std::vector<Picture>& pictures) {
  std::unique_ptr<AVMD5, decltype(&av_free)> md5(av_md5_alloc(), &av_free);
  if (!md5) return {};
  av_md5_init(md5.get());
  for (const Picture& picture : pictures) {
    for (const auto& plane : picture.planes) {
      av_md5_update(md5.get(), plane.data(), plane.size());
    }
  }
  uint8_t digest[16];
  av_md5_final(md5.get(), digest);
  return Md5Hex(digest);
}

std::string BytesMd5(const std::vector<uint8_t>& bytes) {
  uint8_t digest[16];
  av_md5_sum(digest, bytes.data(), static_cast<int>(bytes.size()));
  return Md5Hex(digest);
}

}  // namespace vellum::reference
