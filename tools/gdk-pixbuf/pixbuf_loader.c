/* Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
 * gdk-pixbuf loader module for VELLUM images, over the library's public C
 * interface.
 *
 * The library wants the whole file as received so far on every call, so the
 * loader keeps the bytes it has been given. Each increment first asks
 * vellumParseHeader (until the header is complete) and then vellumCanDecode
 * for the next frame; only a frame whose records are all present is passed
 * to vellumDecodeImage. Truncated or malformed containers are thus reported
 * from those checks, which print nothing; only a picture that the HEVC
 * decoder itself refuses reaches the library's "decode error" line.
 *
 * Frames are decoded straight to the size that size-prepared asks for (the
 * library scales while it converts), as RGB for images without alpha plane
 * and as non-premultiplied RGBA for images with one.
 *
 * The picture's metadata records, which come before its first frame, are
 * handed on as the first pixbuf's options when that frame is decoded: the
 * ICC profile as "icc-profile" (base64, as gdk-pixbuf's own loaders give
 * it) and the EXIF orientation as "orientation" ("1" to "8"). */
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <vellum/vellumDecoder.h>
#include <vellum/vellumEncoder.h> /* the metadata tags */

#define GDK_PIXBUF_ENABLE_BACKEND
#include <gdk-pixbuf/gdk-pixbuf.h>

#include "metadata/exif_orientation.h"
#include "pixbuf_animation.h"
#include "pixbuf_loader.h"

/* Limits checked against the header before anything is allocated. A header
 * may claim 65535 x 65535 pixels; the decoder would need that picture whatever
 * size is asked for, so the source size is bounded as well as the output.
 * The pixel limit, per frame for source and output, is that of other
 * loaders of modern formats; the environment variable raises or lowers it. */
static const gint64 kDefaultMaxImagePixels = (gint64)16384 * 16384;
static const char kMaxPixelsVariable[] = "VELLUM_PIXBUF_MAX_PIXELS";
/* All frames of an animation are kept as pixbufs. */
static const guint64 kMaxAnimationBytes = G_GUINT64_CONSTANT(1) << 30;
/* Shortest delay played; a zero delay would make hosts spin. */
enum { kMinDelayMs = 20 };
/* Every check walks the segments from the last complete frame (or the file's
 * start) to the end of the data, so checking after each of many small writes
 * would cost time quadratic in a run of small segments. After this many
 * fruitless checks, a check waits until the bytes since the last one are an
 * eighth of those since the last progress, which keeps the total linear and
 * delays a frame by at most an eighth of its bytes. */
enum { kEagerChecks = 64 };

static const char kMagic[6] = {'V', 'E', 'L', 'L', 'U', 'M'};

typedef struct {
  GdkPixbufModuleSizeFunc sizeFunc;
  GdkPixbufModulePreparedFunc preparedFunc;
  GdkPixbufModuleUpdatedFunc updatedFunc;
  gpointer userData;

  GByteArray* data;    /* the file so far */
  guint progressLen;   /* data->len when the header or the last frame completed */
  guint checkedLen;    /* data->len at the last check */
  int fruitlessChecks; /* checks since the last progress */
  gboolean failed;
  gboolean haveHeader;
  HeaderInfo header;
  gboolean animated;
  gboolean alpha;
  int frames;  /* frames to deliver: 1 for a still image */
  int decoded; /* frames delivered so far */
  int width;   /* output size, after size-prepared */
  int height;
  void* decoder;
  GdkPixbuf* first;           /* frame 0, handed out at area-prepared */
  VellumAnimation* animation; /* animated images only */
} LoadContext;

static const char* ResultText(int32_t result) {
  switch (result) {
    case VELLUM_ERR_INVALID:
      return "invalid request";
    case VELLUM_ERR_CORRUPT:
      return "malformed data";
    case VELLUM_ERR_UNSUPPORTED:
      return "unsupported feature";
    case VELLUM_ERR_DECODE:
      return "the HEVC decoder refused the picture";
    case VELLUM_ERR_SHORT_DATA:
      return "the data ends too early";
    default:
      return "unknown error";
  }
}

static gboolean Fail(LoadContext* ctx, GError** error, int code, const char* format, ...)
    G_GNUC_PRINTF(4, 5);

/* The pixel limit: VELLUM_PIXBUF_MAX_PIXELS when it holds a number from 1 to
 * 65535 x 65535, else the default. */
static gint64 MaxImagePixels(void) {
  const char* text = getenv(kMaxPixelsVariable);
  if (text == NULL || *text == '\0') return kDefaultMaxImagePixels;
  char* end = NULL;
  guint64 value = g_ascii_strtoull(text, &end, 10);
  if (*end != '\0' || value < 1 || value > (guint64)65535 * 65535) return kDefaultMaxImagePixels;
  return (gint64)value;
}

/* The metadata records found in the data so far, as the pixbuf's options. */
static void SetMetadataOptions(const LoadContext* ctx, GdkPixbuf* pixbuf) {
  const guint8* data = ctx->data->data;
  const int32_t len = (int32_t)ctx->data->len;
  uint8_t* body = NULL;
  int32_t size = 0;
  if (vellumGetAdditionalInfo(ctx->decoder, data, len, VELLUM_TAG_ICC, &body, &size) == VELLUM_OK &&
      body != NULL && size > 0) {
    gchar* encoded = g_base64_encode(body, (gsize)size);
    gdk_pixbuf_set_option(pixbuf, "icc-profile", encoded);
    g_free(encoded);
  }
  if (vellumGetAdditionalInfo(ctx->decoder, data, len, VELLUM_TAG_EXIF, &body, &size) ==
          VELLUM_OK &&
      body != NULL && size > 0) {
    const int orientation = vellum_exif_orientation(body, (size_t)size);
    if (orientation != 0) {
      char text[2] = {(char)('0' + orientation), '\0'};
      gdk_pixbuf_set_option(pixbuf, "orientation", text);
    }
  }
}

static gboolean Fail(LoadContext* ctx, GError** error, int code, const char* format, ...) {
  ctx->failed = TRUE;
  if (error && !*error) {
    va_list args;
    va_start(args, format);
    char* message = g_strdup_vprintf(format, args);
    va_end(args);
    g_set_error_literal(error, GDK_PIXBUF_ERROR, code, message);
    g_free(message);
  }
  return FALSE;
}

static void FreePixels(guchar* pixels, gpointer data) {
  (void)data;
  g_free(pixels);
}

/* A pixbuf of the output size, zero-filled, or NULL when memory runs out.
 * Rows are packed, as the decoder writes them. */
static GdkPixbuf* NewFramePixbuf(const LoadContext* ctx) {
  const int channels = ctx->alpha ? 4 : 3;
  const gsize rowstride = (gsize)ctx->width * (gsize)channels;
  guchar* pixels = g_try_malloc0(rowstride * (gsize)ctx->height);
  if (!pixels) return NULL;
  return gdk_pixbuf_new_from_data(pixels, GDK_COLORSPACE_RGB, ctx->alpha, 8, ctx->width,
                                  ctx->height, (int)rowstride, FreePixels, NULL);
}

/* Parses the header once it is complete; TRUE while no failure is known. */
static gboolean TakeHeader(LoadContext* ctx, GError** error) {
  const guint8* data = ctx->data->data;
  const guint len = ctx->data->len;
  if (len == 0) return TRUE;
  if (memcmp(data, kMagic, MIN(len, sizeof kMagic)) != 0) {
    return Fail(ctx, error, GDK_PIXBUF_ERROR_UNKNOWN_TYPE,
                "Not a VELLUM image: the file does not start with \"VELLUM\"");
  }
  HeaderInfo info;
  memset(&info, 0, sizeof info);
  info.bodyOffset = -2; /* tells "no header yet" from "header rejected" (-1) */
  const int32_t result = vellumParseHeader(data, (int32_t)len, &info);
  if (result == VELLUM_ERR_SHORT_DATA) return TRUE;
  if (result == VELLUM_ERR_INVALID && info.bodyOffset != -1) return TRUE; /* not reached yet */
  if (result == VELLUM_ERR_INVALID) {
    return Fail(ctx, error, GDK_PIXBUF_ERROR_CORRUPT_IMAGE,
                "VELLUM image header declares a size above 65535 pixels");
  }
  if (result == VELLUM_ERR_UNSUPPORTED) {
    return Fail(ctx, error, GDK_PIXBUF_ERROR_UNKNOWN_TYPE,
                "VELLUM image header has an unsupported version or colour count");
  }
  if (result != VELLUM_OK) {
    return Fail(ctx, error, GDK_PIXBUF_ERROR_CORRUPT_IMAGE, "VELLUM image header is corrupt (%s)",
                ResultText(result));
  }

  ctx->header = info;
  ctx->haveHeader = TRUE;
  ctx->animated = info.imageType == 3 || info.imageType == 4;
  ctx->alpha = info.imageType == 1 || info.imageType == 4;
  ctx->frames = ctx->animated ? info.frameCount : MIN(info.flagsLow, 1);
  if (info.width < 1 || info.height < 1) {
    return Fail(ctx, error, GDK_PIXBUF_ERROR_CORRUPT_IMAGE,
                "VELLUM image header declares an empty image (%d x %d)", (int)info.width,
                (int)info.height);
  }
  if (ctx->frames < 1) {
    return Fail(ctx, error, GDK_PIXBUF_ERROR_CORRUPT_IMAGE, "VELLUM image has no frame to show");
  }
  const gint64 maxPixels = MaxImagePixels();
  if ((gint64)info.width * info.height > maxPixels) {
    return Fail(ctx, error, GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY,
                "VELLUM image of %d x %d pixels is larger than this loader's limit of "
                "%" G_GINT64_FORMAT " pixels (%s raises it)",
                (int)info.width, (int)info.height, maxPixels, kMaxPixelsVariable);
  }

  int width = info.width;
  int height = info.height;
  if (ctx->sizeFunc) {
    ctx->sizeFunc(&width, &height, ctx->userData);
    if (width <= 0 || height <= 0) {
      return Fail(ctx, error, GDK_PIXBUF_ERROR_FAILED,
                  "Loading the VELLUM image was cancelled (requested size %d x %d)", width, height);
    }
  }
  const gint64 pixels = (gint64)width * height;
  if (width > 65535 || height > 65535 || pixels > maxPixels) {
    return Fail(ctx, error, GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY,
                "Requested size %d x %d is larger than this loader's limit of "
                "%" G_GINT64_FORMAT " pixels (%s raises it)",
                width, height, maxPixels, kMaxPixelsVariable);
  }
  if (ctx->animated &&
      (guint64)pixels * (ctx->alpha ? 4 : 3) * (guint64)ctx->frames > kMaxAnimationBytes) {
    return Fail(ctx, error, GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY,
                "VELLUM animation of %d frames of %d x %d pixels needs more than this loader's "
                "limit of %" G_GUINT64_FORMAT " bytes",
                ctx->frames, width, height, kMaxAnimationBytes);
  }
  ctx->width = width;
  ctx->height = height;

  ctx->decoder = vellumDecCreate(data, (int32_t)len);
  if (!ctx->decoder) {
    return Fail(ctx, error, GDK_PIXBUF_ERROR_FAILED, "Cannot set up the VELLUM decoder");
  }
  ctx->first = NewFramePixbuf(ctx);
  if (!ctx->first) {
    return Fail(ctx, error, GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY,
                "Not enough memory for a %d x %d VELLUM image", width, height);
  }
  if (ctx->animated) {
    ctx->animation = vellum_animation_new(width, height, ctx->frames);
    vellum_animation_add_frame(ctx->animation, ctx->first);
  }
  ctx->progressLen = len;
  ctx->fruitlessChecks = 0;
  if (ctx->preparedFunc) {
    ctx->preparedFunc(ctx->first, GDK_PIXBUF_ANIMATION(ctx->animation), ctx->userData);
  }
  return TRUE;
}

/* Decodes every frame whose records have all arrived. */
static gboolean TakeFrames(LoadContext* ctx, GError** error) {
  const guint8* data = ctx->data->data;
  const int32_t len = (int32_t)ctx->data->len;
  while (ctx->decoded < ctx->frames) {
    const int k = ctx->decoded;
    int32_t result = vellumCanDecode(ctx->decoder, data, len, k);
    if (result == VELLUM_ERR_SHORT_DATA) return TRUE;
    if (result != VELLUM_OK) {
      return Fail(ctx, error, GDK_PIXBUF_ERROR_CORRUPT_IMAGE,
                  "VELLUM image is corrupt: frame %d cannot be located (%s)", k,
                  ResultText(result));
    }
    if (k == 0) SetMetadataOptions(ctx, ctx->first);
    GdkPixbuf* pixbuf = k == 0 ? g_object_ref(ctx->first) : NewFramePixbuf(ctx);
    if (!pixbuf) {
      return Fail(ctx, error, GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY,
                  "Not enough memory for frame %d of the VELLUM animation", k);
    }
    OutputBuffer out;
    memset(&out, 0, sizeof out);
    out.pOutBuf = gdk_pixbuf_get_pixels(pixbuf);
    out.width = ctx->width;
    out.height = ctx->height;
    out.format = ctx->alpha ? VELLUM_OUT_RGBA : VELLUM_OUT_RGB24;
    result = vellumDecodeImage(ctx->decoder, data, len, k, &out);
    if (result != VELLUM_OK) {
      g_object_unref(pixbuf);
      return Fail(ctx, error, GDK_PIXBUF_ERROR_CORRUPT_IMAGE,
                  "VELLUM image frame %d cannot be decoded (%s)", k, ResultText(result));
    }
    if (ctx->animated) {
      if (k > 0) vellum_animation_add_frame(ctx->animation, pixbuf);
      /* The file's delays are in hundredths of a second. */
      vellum_animation_set_delay(ctx->animation, k, MAX(out.delayTime * 10, kMinDelayMs));
    }
    ctx->decoded = k + 1;
    ctx->progressLen = (guint)len;
    ctx->fruitlessChecks = 0;
    if (ctx->decoded == ctx->frames && ctx->animation) {
      vellum_animation_finish_loading(ctx->animation);
    }
    if (ctx->updatedFunc) ctx->updatedFunc(pixbuf, 0, 0, ctx->width, ctx->height, ctx->userData);
    g_object_unref(pixbuf);
  }
  return TRUE;
}

static gpointer BeginLoad(GdkPixbufModuleSizeFunc sizeFunc,
                          GdkPixbufModulePreparedFunc preparedFunc,
                          GdkPixbufModuleUpdatedFunc updatedFunc, gpointer userData,
                          GError** error) {
  (void)error;
  LoadContext* ctx = g_new0(LoadContext, 1);
  ctx->sizeFunc = sizeFunc;
  ctx->preparedFunc = preparedFunc;
  ctx->updatedFunc = updatedFunc;
  ctx->userData = userData;
  ctx->data = g_byte_array_new();
  return ctx;
}

/* Takes the header and every complete frame from the data so far. */
static gboolean Check(LoadContext* ctx, GError** error) {
  ctx->checkedLen = ctx->data->len;
  ctx->fruitlessChecks += 1;
  if (!ctx->haveHeader && !TakeHeader(ctx, error)) return FALSE;
  if (ctx->haveHeader && !TakeFrames(ctx, error)) return FALSE;
  return TRUE;
}

static gboolean LoadIncrement(gpointer context, const guchar* buf, guint size, GError** error) {
  LoadContext* ctx = context;
  if (ctx->failed) {
    return Fail(ctx, error, GDK_PIXBUF_ERROR_FAILED, "VELLUM image loading already failed");
  }
  if (ctx->haveHeader && ctx->decoded == ctx->frames) return TRUE; /* trailing records */
  if ((guint64)ctx->data->len + size > G_MAXINT32) {
    return Fail(ctx, error, GDK_PIXBUF_ERROR_INSUFFICIENT_MEMORY,
                "VELLUM file is larger than 2 GiB, the decoder's limit");
  }
  g_byte_array_append(ctx->data, buf, size);
  const guint len = ctx->data->len;
  if (ctx->fruitlessChecks >= kEagerChecks &&
      len - ctx->checkedLen < (len - ctx->progressLen) / 8) {
    return TRUE;
  }
  return Check(ctx, error);
}

static gboolean StopLoad(gpointer context, GError** error) {
  LoadContext* ctx = context;
  /* The last writes may not have been checked yet. */
  gboolean ok = !ctx->failed && (ctx->checkedLen == ctx->data->len || Check(ctx, error));
  if (ok && !ctx->haveHeader) {
    ok = ctx->data->len == 0
             ? Fail(ctx, error, GDK_PIXBUF_ERROR_CORRUPT_IMAGE, "VELLUM image file is empty")
             : Fail(ctx, error, GDK_PIXBUF_ERROR_CORRUPT_IMAGE,
                    "VELLUM image is truncated or has no image header: the file ends before "
                    "one is complete (%u bytes)",
                    ctx->data->len);
  } else if (ok && ctx->decoded < ctx->frames) {
    ok = Fail(ctx, error, GDK_PIXBUF_ERROR_CORRUPT_IMAGE,
              "VELLUM image is truncated: frame %d of %d is incomplete (%u bytes)",
              ctx->decoded + 1, ctx->frames, ctx->data->len);
  }
  /* Whatever arrived stays playable. */
  if (ctx->animation) vellum_animation_finish_loading(ctx->animation);
  if (ctx->decoder) vellumDecDestroy(ctx->decoder);
  if (ctx->first) g_object_unref(ctx->first);
  if (ctx->animation) g_object_unref(ctx->animation);
  g_byte_array_unref(ctx->data);
  g_free(ctx);
  return ok;
}

/* The animation (or a one-frame stand-in for a still) of a whole file. */
typedef struct {
  GdkPixbuf* pixbuf;
  GdkPixbufAnimation* animation;
} Prepared;

static void KeepPrepared(GdkPixbuf* pixbuf, GdkPixbufAnimation* animation, gpointer userData) {
  Prepared* prepared = userData;
  prepared->pixbuf = g_object_ref(pixbuf);
  prepared->animation = animation ? g_object_ref(animation) : NULL;
}

static GdkPixbufAnimation* LoadAnimation(FILE* f, GError** error) {
  Prepared prepared = {NULL, NULL};
  gpointer ctx = BeginLoad(NULL, KeepPrepared, NULL, &prepared, error);
  guchar buffer[65536];
  gboolean ok = TRUE;
  size_t n = 0;
  while (ok && (n = fread(buffer, 1, sizeof buffer, f)) > 0) {
    ok = LoadIncrement(ctx, buffer, (guint)n, error);
  }
  if (ok && ferror(f)) {
    ok = Fail(ctx, error, GDK_PIXBUF_ERROR_FAILED, "Cannot read the VELLUM file");
  }
  ok = StopLoad(ctx, ok ? error : NULL) && ok;
  GdkPixbufAnimation* result = NULL;
  if (ok) {
    result = prepared.animation ? g_object_ref(prepared.animation)
                                : gdk_pixbuf_non_anim_new(prepared.pixbuf);
  }
  g_clear_object(&prepared.animation);
  g_clear_object(&prepared.pixbuf);
  return result;
}

G_MODULE_EXPORT void fill_vtable(GdkPixbufModule* module) {
  module->begin_load = BeginLoad;
  module->stop_load = StopLoad;
  module->load_increment = LoadIncrement;
  module->load_animation = LoadAnimation;
}

G_MODULE_EXPORT void fill_info(GdkPixbufFormat* info) {
  static GdkPixbufModulePattern signature[] = {
      {"VELLUM", NULL, 100},
      {NULL, NULL, 0},
  };
  static gchar* mimeTypes[] = {"image/x-vellum", NULL};
  static gchar* extensions[] = {"vlm", NULL};
  info->name = "vellum";
  info->signature = signature;
  info->description = "VELLUM image";
  info->mime_types = mimeTypes;
  info->extensions = extensions;
  info->flags = GDK_PIXBUF_FORMAT_THREADSAFE;
  info->license = "BSD";
}
