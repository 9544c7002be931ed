/* Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
 *
 * vellumDecoder: decoding of VELLUM still and animated images.
 *
 * A VELLUM file is a 6-byte magic followed by tagged segments: an image
 * header, one or two HEVC (H.265) frame records per frame, and optional
 * tagged additional-info records. The caller owns the file bytes and passes
 * them anew to every call; a decoder handle keeps only offsets into them, so
 * a caller that receives a file progressively may pass a longer buffer each
 * time.
 *
 * Typical use:
 *
 *   HeaderInfo info;                      // optional
 *   if (vellumParseHeader(data, size, &info) != VELLUM_OK) fail();
 *   void* dec = vellumDecCreate(data, size);    // NULL on failure
 *   OutputBuffer out = {pixels, 0, info.width, info.height, VELLUM_OUT_RGBA, 0};
 *   for (int32_t k = 0; k < info.frameCount; ++k) {
 *     if (vellumCanDecode(dec, data, size, k) != VELLUM_OK) break;  // not arrived yet
 *     if (vellumDecodeImage(dec, data, size, k, &out) != VELLUM_OK) break;
 *     show(pixels, out.delayTime);
 *   }
 *   vellumDecDestroy(dec);
 *
 * Every integer that crosses this interface is 32 bits wide. Decoding frame
 * k right after frame k - 1 costs one frame; asking for a frame that is not
 * after the last one decoded replays from a restart point (the first frame,
 * or a later frame of IDR pictures before it that an earlier decode passed):
 * the replay gives the picture a fresh handle gives, or fails. A handle is
 * used by one thread at a time; separate handles are independent.
 */
#ifndef VELLUM_VELLUMDECODER_H_
#define VELLUM_VELLUMDECODER_H_

#include <stdint.h>

/* On Windows hosts import the functions from vellumDecoder.dll; define
 * VELLUM_STATIC when linking the library's objects directly instead. */
#if defined(_WIN32)
#define VELLUM_CALL __cdecl
#if defined(VELLUM_BUILDING_LIBRARY)
#define VELLUM_API __declspec(dllexport)
#elif defined(VELLUM_STATIC)
#define VELLUM_API
#else
#define VELLUM_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define VELLUM_CALL
#define VELLUM_API __attribute__((visibility("default")))
#else
#define VELLUM_CALL
#define VELLUM_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes of every export except vellumDecCreate, vellumDecDestroy and
 * vellumDecGetVersion. */
enum {
  VELLUM_OK = 0,              /* success */
  VELLUM_ERR_INVALID = 2,     /* invalid request: null handle or pointer, output size below
                                 1, frame index out of range, delay of a still image, no image
                                 header, size above 65535, no such info tag, picture missing or
                                 smaller than the image */
  VELLUM_ERR_CORRUPT = 3,     /* malformed data: magic, sync bytes, a zero or impossible
                                 length, or a picture whose chroma layout is not the header's */
  VELLUM_ERR_UNSUPPORTED = 4, /* header version not 1; colour count above 256 (only
                                 vellumParseHeader); colour map of a non-animated image */
  VELLUM_ERR_DECODE = 5,      /* the HEVC decoder refused a frame or gave no picture for it,
                                 even after a drain, or the output ran out of memory
                                 (vellumDecodeImage only) */
  VELLUM_ERR_SHORT_DATA = 7   /* the data ends too early: null data, too few bytes, or a
                                 record running past the end. More bytes may fix it. */
};

/* Pixel formats of OutputBuffer.format. */
enum {
  VELLUM_OUT_YUV_PLANAR = 0,        /* decoded planes: Y, then U, then V, tightly packed. 4:2:0:
                                       Y of W x H, U and V of W/2 x H/2, W and H first rounded
                                       up to even. 4:4:4: three planes of W x H. Images with an
                                       alpha plane give their colour planes only. */
  VELLUM_OUT_RGB24 = 1,             /* 3 bytes: red, green, blue */
  VELLUM_OUT_BGR24 = 2,             /* 3 bytes: blue, green, red */
  VELLUM_OUT_RGBA = 3,              /* 4 bytes: red, green, blue, alpha */
  VELLUM_OUT_BGRA = 4,              /* 4 bytes: blue, green, red, alpha */
  VELLUM_OUT_RGBA_PREMULTIPLIED = 6 /* as RGBA, colour premultiplied by alpha */
};

/* Header facts, as vellumParseHeader reports them. */
typedef struct HeaderInfo {
  int32_t bodyOffset;  /* offset of the first byte after the image header; -1 when the
                          header was found but rejected */
  int32_t width;       /* image width in pixels, at most 65535 */
  int32_t height;      /* image height in pixels, at most 65535 */
  int32_t flagBit4;    /* header flag bit 4, 0 or 1 (informational) */
  int32_t flagsLow;    /* header flag bits 0-3; for a still image, the number of frames
                          that may be requested */
  int32_t imageType;   /* 0 still, 1 still with alpha plane, 3 animated, 4 animated with
                          alpha plane */
  int32_t constantOne; /* always 1 */
  int32_t frameCount;  /* number of frames; 1 without animation block */
  int32_t colorCount;  /* colour-table entries; written only for animated images */
  int32_t chroma444;   /* pictures are 4:4:4 (not written by vellumParseHeader) */
  int32_t rgbPlanes;   /* planes are colour channels (not written by vellumParseHeader) */
  int32_t fullRange;   /* full-range YUV (not written by vellumParseHeader) */
} HeaderInfo;

/* An output request of vellumDecodeImage. */
typedef struct OutputBuffer {
  uint8_t* pOutBuf;  /* in: the caller's pixel buffer, never NULL */
  int32_t reserved;  /* neither read nor written */
  int32_t width;     /* in: output width in pixels, 1 to 65535; scaled when it differs */
  int32_t height;    /* in: output height in pixels, 1 to 65535 */
  int32_t format;    /* in: a VELLUM_OUT_* value; other values decode but write nothing */
  int32_t delayTime; /* out: the frame's delay value (0 for a still image), on success */
} OutputBuffer;

/* The colour table of an animated image. */
typedef struct ColorMap {
  int32_t colorCount; /* number of entries */
  int32_t bitDepth;   /* always 8 */
  uint8_t flag;       /* always 0 */
  uint8_t* colors;    /* colorCount entries of 3 bytes in file order; NULL when no memory
                         was available for them */
} ColorMap;

/* Creates a decoder for the file in pData[0..size). The bytes are read during
 * the call only. Returns an opaque handle, or NULL when the image header
 * cannot be parsed, the decoder cannot be set up or memory runs out. The
 * codec is set up for the header's size, which it refuses when a side
 * rounded up to a multiple of 8 (W8, H8) is above 65535, that is a side above
 * 65528, or 3 x W8 x (H8 + 1) is above 2147483647. Release the handle with
 * vellumDecDestroy. */
VELLUM_API void* VELLUM_CALL vellumDecCreate(const uint8_t* pData, int32_t size);

/* Releases a handle and everything it owns, including the colour map handed
 * out by vellumGetColorMap. NULL is ignored. */
VELLUM_API void VELLUM_CALL vellumDecDestroy(void* handle);

/* Decodes frame frameIndex (from 0) into out->pOutBuf, which must hold
 * out->width x out->height pixels of out->format (see VELLUM_OUT_*).
 * pData/size: the whole file as received so far.
 * Results: VELLUM_OK, out->delayTime set; VELLUM_ERR_INVALID for a NULL
 * handle, out, buffer or pData, an output width or height below 1 or above
 * 65535, a frame out of range or a negative index, or a decoded picture
 * smaller than the image;
 * VELLUM_ERR_SHORT_DATA when the frame has not arrived completely (also for a
 * negative size); VELLUM_ERR_CORRUPT or VELLUM_ERR_DECODE for bad data,
 * VELLUM_ERR_DECODE also when no picture came out of the frame's records
 * (even after a drain) or the output ran out of memory. On
 * failure out->delayTime is not written and the buffer may be partly
 * written. A NULL pData or pOutBuf prints "pData or pOutBuf is null\n", and a
 * failure once the frame's records were found complete (a malformed record,
 * a refused or rejected picture) "decode error\n", on standard output. */
VELLUM_API int32_t VELLUM_CALL vellumDecodeImage(void* handle, const uint8_t* pData, int32_t size,
                                                 int32_t frameIndex, OutputBuffer* out);

/* Reads the image header of the file in pData[0..size) without a handle.
 * Writes the first nine fields of *info (bodyOffset to colorCount; colorCount
 * only for animated images) and nothing beyond them, so a record of nine
 * fields is enough. Results: VELLUM_OK; VELLUM_ERR_INVALID for a NULL info,
 * no header in the data or a size above 65535; VELLUM_ERR_SHORT_DATA for
 * NULL data or fewer than 21 bytes; VELLUM_ERR_CORRUPT; VELLUM_ERR_UNSUPPORTED
 * for a version other than 1 or more than 256 colours. A failure may leave
 * some fields written; bodyOffset is then -1 if the header was found. */
VELLUM_API int32_t VELLUM_CALL vellumParseHeader(const uint8_t* pData, int32_t size,
                                                 HeaderInfo* info);

/* Reads the colour table of an animated image. On VELLUM_OK *map points at a
 * record owned by the handle, valid until the next vellumGetColorMap that
 * finds colours or vellumDecDestroy; it is NULL when the table is empty.
 * Results: VELLUM_ERR_INVALID for a NULL handle or map, or no memory for the
 * record (the previous map stays valid); VELLUM_ERR_UNSUPPORTED
 * for an image without animation block; VELLUM_ERR_SHORT_DATA;
 * VELLUM_ERR_CORRUPT. The image header must be the file's first segment. */
VELLUM_API int32_t VELLUM_CALL vellumGetColorMap(void* handle, const uint8_t* pData, int32_t size,
                                                 ColorMap** map);

/* Writes the delay value of frame frameIndex of an animated image to *delay
 * (the file's 16-bit value, unit defined by the writer). Results: VELLUM_OK;
 * VELLUM_ERR_INVALID for a NULL handle or delay, a negative index, a still
 * image or an index out of range (*delay = -1 for all but the NULL cases);
 * VELLUM_ERR_SHORT_DATA (*delay = -1); VELLUM_ERR_CORRUPT (*delay not
 * written). */
VELLUM_API int32_t VELLUM_CALL vellumGetDelayTime(void* handle, const uint8_t* pData, int32_t size,
                                                  int32_t frameIndex, int32_t* delay);

/* Tells whether every record up to and including frame frameIndex lies
 * complete in pData[0..size). Decodes nothing. VELLUM_OK: complete;
 * VELLUM_ERR_SHORT_DATA: not yet; VELLUM_ERR_INVALID: NULL handle, negative
 * index or index out of range; VELLUM_ERR_CORRUPT. Asking for a frame that
 * is not after the last one decoded makes the next decode replay from a
 * restart point. */
VELLUM_API int32_t VELLUM_CALL vellumCanDecode(void* handle, const uint8_t* pData, int32_t size,
                                               int32_t frameIndex);

/* Finds the first additional-info record whose 16-bit tag equals tag. On
 * VELLUM_OK *infoData points into the caller's pData (no copy) and *infoSize
 * holds the record body's length. Results: VELLUM_ERR_INVALID for a NULL
 * handle, infoData or infoSize, or no such record before the end of the data
 * or before an info record of length 0; VELLUM_ERR_SHORT_DATA
 * (*infoData = NULL when even the first segment is missing);
 * VELLUM_ERR_CORRUPT for a malformed frame record on the way. */
VELLUM_API int32_t VELLUM_CALL vellumGetAdditionalInfo(void* handle, const uint8_t* pData,
                                                       int32_t size, uint32_t tag,
                                                       uint8_t** infoData, int32_t* infoSize);

/* Returns the library's interface version, 40. */
VELLUM_API int32_t VELLUM_CALL vellumDecGetVersion(void);

#ifdef __cplusplus
}
#endif

#endif /* VELLUM_VELLUMDECODER_H_ */
