// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Fuzzes the gdk-pixbuf loader's incremental path: begin_load, the file in chunks through
// load_increment, stop_load, then the animation's iterator over a few frames.
//
// Input: four option bytes, then the file.
//   byte 0  bits 0-1  size-prepared answer: 0 the image size, 1 smaller, 2 larger, 3 zero
//           bits 2-7  largest chunk (1 to 64 bytes, times 16 when bit 7 of byte 3 is set)
//   byte 1, byte 2    request size parameters
//   byte 3  bits 0-6  seed of the chunk sizes
// Images above kMaxArea pixels are asked for at a small size, so that each input stays fast.
//
// Checked: every failure sets a GError of the gdk-pixbuf domain with a message; a success has
// delivered area-prepared once, before any area-updated, with a pixbuf of the size asked for;
// updated areas lie inside the image; every frame's pixels can be read whole.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "fuzz_check.h"
#include "pixbuf_loader.h"
#include "vellum/vellumDecoder.h"

namespace {

using vellum::fuzz::Check;
using vellum::fuzz::Touch;

constexpr size_t kOptionBytes = 4;
constexpr int64_t kMaxArea = int64_t{1} << 20;

struct Observed {
  int answerWidth = 0;  // what size-prepared answers; 0 keeps the image size
  int answerHeight = 0;
  int sizeCalls = 0;
  int prepared = 0;
  int updated = 0;
  int width = 0;  // of the prepared pixbuf
  int height = 0;
  GdkPixbuf* pixbuf = nullptr;
  GdkPixbufAnimation* animation = nullptr;
};

void SizePrepared(int* width, int* height, gpointer data) {
  auto* o = static_cast<Observed*>(data);
  Check(*width > 0 && *height > 0, "size-prepared with an empty image");
  ++o->sizeCalls;
  if (o->answerWidth >= 0) {
    *width = o->answerWidth;
    *height = o->answerHeight;
  }
}

void Prepared(GdkPixbuf* pixbuf, GdkPixbufAnimation* animation, gpointer data) {
  auto* o = static_cast<Observed*>(data);
  Check(pixbuf != nullptr, "area-prepared without a pixbuf");
  ++o->prepared;
  o->width = gdk_pixbuf_get_width(pixbuf);
  o->height = gdk_pixbuf_get_height(pixbuf);
  o->pixbuf = GDK_PIXBUF(g_object_ref(pixbuf));
  o->animation = animation ? GDK_PIXBUF_ANIMATION(g_object_ref(animation)) : nullptr;
}

void Updated(GdkPixbuf* pixbuf, int x, int y, int width, int height, gpointer data) {
  auto* o = static_cast<Observed*>(data);
  Check(o->prepared == 1, "area-updated before area-prepared");
  Check(x >= 0 && y >= 0 && width > 0 && height > 0 && x + width <= o->width &&
            y + height <= o->height,
        "area-updated outside the image");
  Check(gdk_pixbuf_get_width(pixbuf) == o->width, "frame of another size");
  ++o->updated;
}

void CheckError(GError* error) {
  Check(error != nullptr, "failure without a GError");
  Check(error->domain == GDK_PIXBUF_ERROR, "GError outside the gdk-pixbuf domain");
  Check(error->message != nullptr && error->message[0] != '\0', "GError without a message");
}

void TouchPixels(GdkPixbuf* pixbuf) {
  const size_t bytes = static_cast<size_t>(gdk_pixbuf_get_rowstride(pixbuf)) *
                       static_cast<size_t>(gdk_pixbuf_get_height(pixbuf));
  Touch(gdk_pixbuf_read_pixels(pixbuf), bytes);
}

G_GNUC_BEGIN_IGNORE_DEPRECATIONS
void PlayAnimation(GdkPixbufAnimation* animation) {
  GTimeVal t = {100, 0};
  GdkPixbufAnimationIter* iter = gdk_pixbuf_animation_get_iter(animation, &t);
  for (int step = 0; step < 4; ++step) {
    GdkPixbuf* frame = gdk_pixbuf_animation_iter_get_pixbuf(iter);
    Check(frame != nullptr, "iterator without a frame");
    TouchPixels(frame);
    const int delay = gdk_pixbuf_animation_iter_get_delay_time(iter);
    Check(delay == -1 || delay > 0, "zero or negative delay");
    t.tv_usec += (delay > 0 ? delay : 1000) * 1000;
    t.tv_sec += t.tv_usec / 1000000;
    t.tv_usec %= 1000000;
    (void)gdk_pixbuf_animation_iter_advance(iter, &t);
  }
  g_object_unref(iter);
}
G_GNUC_END_IGNORE_DEPRECATIONS

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kOptionBytes) return 0;
  const uint8_t* file = data + kOptionBytes;
  const size_t fileSize = size - kOptionBytes;
  const int mode = data[0] & 3;
  const size_t maxChunk = (1 + (data[0] >> 2)) * ((data[3] & 0x80) ? 16 : 1);
  uint32_t seed = 1 + (data[3] & 0x7F);

  Observed o;
  o.answerWidth = -1;
  HeaderInfo info = {};
  const bool large = vellumParseHeader(file, static_cast<int32_t>(fileSize), &info) == VELLUM_OK &&
                     static_cast<int64_t>(info.width) * info.height > kMaxArea;
  if (mode == 1 || (large && mode != 3)) {
    o.answerWidth = 1 + data[1] % 64;
    o.answerHeight = 1 + data[2] % 64;
  } else if (mode == 2) {
    o.answerWidth = 1 + info.width + data[1] % 64;
    o.answerHeight = 1 + info.height + data[2] % 64;
  } else if (mode == 3) {
    o.answerWidth = 0;
    o.answerHeight = data[2];
  }

  GdkPixbufModule module;
  std::memset(&module, 0, sizeof module);
  fill_vtable(&module);
  GError* error = nullptr;
  gpointer ctx = module.begin_load(SizePrepared, Prepared, Updated, &o, &error);
  Check(ctx != nullptr, "begin_load failed");
  bool ok = true;
  for (size_t pos = 0; ok && pos < fileSize;) {
    seed = seed * 1103515245u + 12345u;
    const size_t n = std::min(fileSize - pos, 1 + (seed >> 16) % maxChunk);
    // Each chunk in a block of its own, so that a read past it trips ASan.
    auto* chunk = static_cast<guchar*>(g_malloc(n));
    std::memcpy(chunk, file + pos, n);
    ok = module.load_increment(ctx, chunk, static_cast<guint>(n), &error);
    g_free(chunk);
    pos += n;
  }
  if (!ok) CheckError(error);
  g_clear_error(&error);
  const bool stopped = module.stop_load(ctx, &error);
  if (ok && !stopped) CheckError(error);
  g_clear_error(&error);

  Check(o.prepared <= 1, "area-prepared twice");
  Check(o.sizeCalls <= 1, "size-prepared twice");
  if (ok && stopped) {
    Check(o.prepared == 1 && o.updated >= 1, "success without a picture");
    if (o.answerWidth > 0) {
      Check(o.width == o.answerWidth && o.height == o.answerHeight, "not the size asked for");
    }
  }
  if (o.pixbuf) TouchPixels(o.pixbuf);
  if (o.animation) PlayAnimation(o.animation);
  g_clear_object(&o.animation);
  g_clear_object(&o.pixbuf);
  return 0;
}
