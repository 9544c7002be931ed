/* Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
 *
 * vellumEncoder: writing VELLUM still and animated images from RGB or RGBA
 * pixels, with libx265.
 *
 * Typical use:
 *
 *   VellumEncodeOptions options;
 *   vellumEncodeOptionsInit(&options);     // quality 57, 4:2:0
 *   options.quality = 80;
 *   VellumEncoder* enc = NULL;
 *   if (vellumEncoderCreate(&options, width, height, &enc) != VELLUM_ENC_OK) fail(NULL);
 *   vellumEncoderAddInfo(enc, VELLUM_TAG_EXIF, exif, exifSize);   // optional
 *   for (k = 0; k < frames; ++k)
 *     if (vellumEncoderAddFrame(enc, pixels[k], width * 4, VELLUM_PIXELS_RGBA, 10) != 0)
 *       fail(vellumEncoderLastError(enc));
 *   if (vellumEncoderFinish(enc, write_to_file, file) != VELLUM_ENC_OK)
 *     fail(vellumEncoderLastError(enc));
 *   vellumEncoderDestroy(enc);
 *
 * One frame makes a still image, several an animation. Each frame is encoded
 * when it is added; the encoded pictures are kept in memory up to 16 MiB and
 * beyond that in an anonymous temporary file (tmpfile()), so memory does not
 * grow with the number of frames beyond 10 bytes of bookkeeping a frame. The
 * encoder's own memory is about 40 bytes a pixel of the picture (libx265's
 * look-ahead and reference pictures, and one frame's planes).
 *
 * An encoder is used by one thread at a time; separate encoders are
 * independent. libx265 runs its own worker threads inside the calls.
 */
#ifndef VELLUM_VELLUMENCODER_H_
#define VELLUM_VELLUMENCODER_H_

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#if defined(VELLUM_BUILDING_ENCODER)
#define VELLUM_ENCODER_API __declspec(dllexport)
#elif defined(VELLUM_ENCODER_STATIC)
#define VELLUM_ENCODER_API
#else
#define VELLUM_ENCODER_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define VELLUM_ENCODER_API __attribute__((visibility("default")))
#else
#define VELLUM_ENCODER_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Results. */
enum {
  VELLUM_ENC_OK = 0,
  VELLUM_ENC_ERR_ARGUMENT = 1, /* a NULL pointer or a value out of its range */
  VELLUM_ENC_ERR_ORDER = 2,    /* a call out of order: info after the first frame, a frame
                                  after Finish, Finish without frames, a second Finish */
  VELLUM_ENC_ERR_LIMIT = 3,    /* beyond what the file can hold: more than 65535 frames,
                                  a file of 2^31 bytes or more, a second record of a tag */
  VELLUM_ENC_ERR_ENCODER = 4,  /* libx265 refused the settings or failed */
  VELLUM_ENC_ERR_WRITE = 5,    /* the write callback returned non-zero, or the temporary
                                  file failed */
  VELLUM_ENC_ERR_MEMORY = 6    /* out of memory */
};

/* Pixel formats of vellumEncoderAddFrame: 8 bits a sample, rows of `stride`
 * bytes from the top. An image whose first frame is RGBA gets an alpha plane;
 * later frames may then be RGB24 (fully opaque). An image whose first frame
 * is RGB24 takes RGB24 frames only. */
enum { VELLUM_PIXELS_RGB24 = 0, VELLUM_PIXELS_RGBA = 1 /* straight (not premultiplied) alpha */ };

/* Tags of the additional-info records this project writes and reads. One
 * record of each, right after the image header; a body holds 1 to 65535
 * bytes. */
enum {
  VELLUM_TAG_EXIF = 0x4578, /* the EXIF TIFF structure, from "II*\0" or "MM\0*" */
  VELLUM_TAG_XMP = 0x584D,  /* the XMP packet, UTF-8 */
  VELLUM_TAG_ICC = 0x4943   /* the ICC profile the pixels are in */
};
#define VELLUM_MAX_INFO_BYTES 65535

typedef struct VellumEncoder VellumEncoder;

typedef struct VellumEncodeOptions {
  int32_t quality;   /* 0..100, higher is better; -1 = default (57) */
  int32_t crf;       /* -1 = from quality; 0..51 (libx265's constant rate factor, lower is
                        better) overrides quality */
  int32_t lossless;  /* 0/1: the RGB(A) bytes come back exactly (RGB planes, 4:4:4) */
  int32_t chroma;    /* 420 or 444; ignored when lossless */
  int32_t loopCount; /* animations; 0 = forever, the only value the file format holds */
} VellumEncodeOptions;

/* quality -1, crf -1, lossless 0, chroma 420, loopCount 0. */
VELLUM_ENCODER_API void vellumEncodeOptionsInit(VellumEncodeOptions* options);

/* The CRF that `quality` maps to: round((100 - quality) * 51 / 100); -1 maps
 * as 57 does (22). Other values outside 0..100 give -1. */
VELLUM_ENCODER_API int32_t vellumEncoderCrfForQuality(int32_t quality);

/* Makes an encoder for pictures of width x height (1 to 65535 each).
 * VELLUM_ENC_ERR_ARGUMENT for a NULL options or out, a size or option out of
 * range, or a loopCount other than 0. On failure *out is NULL. */
VELLUM_ENCODER_API int32_t vellumEncoderCreate(const VellumEncodeOptions* options, int32_t width,
                                               int32_t height, VellumEncoder** out);

/* Adds one additional-info record (copied) to go right after the image
 * header. Before the first frame only (VELLUM_ENC_ERR_ORDER after it); size
 * 1 to 65535 and tag 0 to 0xFFDF or 0xFFE1 to 0xFFFF (0xFFE0 marks frame
 * records), else VELLUM_ENC_ERR_ARGUMENT; a second record of one tag is
 * VELLUM_ENC_ERR_LIMIT. */
VELLUM_ENCODER_API int32_t vellumEncoderAddInfo(VellumEncoder* enc, int32_t tag,
                                                const uint8_t* data, int32_t size);

/* Encodes one frame. `pixels` holds height rows of width pixels in `format`,
 * each row `stride` bytes from the previous (at least width * 3 or * 4).
 * `delay` is the frame's display time in 1/100 s (0 to 65535), used when the
 * image has two or more frames. The pixels are not used after the call. */
VELLUM_ENCODER_API int32_t vellumEncoderAddFrame(VellumEncoder* enc, const uint8_t* pixels,
                                                 int32_t stride, int32_t format, int32_t delay);

/* Drains the encoder and hands the whole file to `write` in pieces, in
 * order; `write` returns 0 on success, anything else stops the writing
 * (VELLUM_ENC_ERR_WRITE). Once only; the encoder takes no frames after it. */
VELLUM_ENCODER_API int32_t vellumEncoderFinish(VellumEncoder* enc,
                                               int32_t (*write)(void* user, const uint8_t* data,
                                                                size_t size),
                                               void* user);

/* The reason of the encoder's last failure in English, "" when none; valid
 * until the next call on `enc`. A NULL enc gives the reason of the last
 * failed vellumEncoderCreate on this thread. */
VELLUM_ENCODER_API const char* vellumEncoderLastError(const VellumEncoder* enc);

/* Releases the encoder; NULL is ignored. */
VELLUM_ENCODER_API void vellumEncoderDestroy(VellumEncoder* enc);

/* libx265's version text, e.g. "3.5+1-f0c1022b6". */
VELLUM_ENCODER_API const char* vellumEncoderX265Version(void);

#ifdef __cplusplus
}
#endif

#endif /* VELLUM_VELLUMENCODER_H_ */
