/* Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
 * A WIC host: it reaches VELLUM files only through WIC (the imaging factory, the decoder WIC
 * picks by content), and compares what the codec delivers with a reference decoded by
 * vellumDecoder.dll itself.
 *
 * Usage: wic_host decode IMAGE COPY   COPY (IMAGE's bytes under a name without extension)
 *                                     opened through WIC, checked against IMAGE's decode
 *        wic_host fail FILE...        every FILE fails at some WIC call, none crashes
 *        wic_host absent FILE         WIC finds no decoder for FILE (codec unregistered)
 * Exit status 0 when every check passed. */
#define COBJMACROS
#include <windows.h>
#include <initguid.h>
#include <wincodec.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <vellum/vellumDecoder.h>

#include "host_files.h"
#include "vellum_wic_ids.h"
#include "wic_declarations.h"

/* Drives the codec as an application would and holds each answer against the library's own. In
   decode mode the image is loaded once and given to a library decoder; then every frame got from
   WIC is compared with a fresh library decode in its native format, through plain copies, the
   format converter, the delay metadata and the scaling interface. The fail and absent modes look
   only at the HRESULTs. main creates this factory after starting COM and before anything is
   opened, and releases it last. A failed CHECK does not stop the run; HostFailures turns it into
   the exit status at the end. */
static IWICImagingFactory* g_factory;

/* Returns one static buffer, valid until the next call and not to be freed. The length -1 makes
   the conversion include the terminator, so a path of more than 4095 wide characters fails and
   ends the program with status 2. */
static WCHAR* Wide(const char* text) {
  static WCHAR wide[4096];
  if (!MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 4096)) exit(2);
  return wide;
}

/* The caller releases the decoder. The NULL vendor states no preference between codecs. */
static HRESULT Open(const char* path, IWICBitmapDecoder** decoder) {
  return IWICImagingFactory_CreateDecoderFromFilename(
      g_factory, Wide(path), NULL, GENERIC_READ, WICDecodeMetadataCacheOnDemand, decoder);
}

/* The library's own decode of frame at width x height in format: the reference. */
static uint8_t* Reference(void* dec, const uint8_t* data, int32_t size, int32_t frame,
                          int32_t width, int32_t height, int32_t format, uint32_t bpp) {
  /* The caller frees the result. The cast comes first so that the whole product is computed in
     size_t. */
  uint8_t* pixels = (uint8_t*)malloc((size_t)width * height * bpp);
  OutputBuffer out = {pixels, 0, width, height, format, 0};
  if (!pixels) exit(2);
  CHECK(vellumDecodeImage(dec, data, size, frame, &out) == VELLUM_OK);
  return pixels;
}

/* Whether rows [rect] of a packed picture equal buffer's rows stride bytes apart. */
static int SameRect(const uint8_t* picture, int32_t width, uint32_t bpp, const WICRect* r,
                    const uint8_t* buffer, UINT stride) {
  for (INT y = 0; y < r->Height; ++y) {
    /* The picture's rows have no padding, so a row begins at ((Y + y) * width + X) * bpp. For a
       picture 10 wide at 3 bytes, a rectangle at X = 1, Y = 2 starts at byte (2 * 10 + 1) * 3 =
       63. */
    const uint8_t* want = picture + ((size_t)(r->Y + y) * width + r->X) * bpp;
    /* Only the pixels of the row are compared; bytes between its end and the next stride are left
       to the caller. */
    if (memcmp(buffer + (size_t)stride * y, want, (size_t)r->Width * bpp) != 0) return 0;
  }
  return 1;
}

/* CopyPixels of rect with a stride `pad` bytes wider than the rows: the rows equal the
 * reference and the padding keeps its bytes. */
static void CheckRect(IWICBitmapSource* source, const uint8_t* want, int32_t width,
                      uint32_t bpp, WICRect rect, UINT pad) {
  /* A rectangle 5 wide at 3 bytes with a pad of 4 has rows of 15 bytes set 19 apart. The size
     counts the padding of the last row as well, so the padding loop below stays inside the buffer. */
  const UINT stride = (UINT)rect.Width * bpp + pad;
  const UINT size = stride * (UINT)rect.Height;
  uint8_t* buffer = (uint8_t*)malloc(size);
  if (!buffer) exit(2);
  /* The fill gives the padding a known value, so a codec that writes past the end of a row changes
     it and is caught below. */
  memset(buffer, 0xCD, size);
  CHECK(IWICBitmapSource_CopyPixels(source, &rect, stride, size, buffer) == S_OK);
  CHECK(SameRect(want, width, bpp, &rect, buffer, stride));
  for (INT y = 0; y < rect.Height && pad; ++y) {
    for (UINT i = 0; i < pad; ++i) CHECK(buffer[(size_t)stride * y + rect.Width * bpp + i] == 0xCD);
  }
  free(buffer);
}

/* Rectangles outside the picture, a stride below the row and a buffer one byte short fail. */
static void CheckBadCopies(IWICBitmapSource* source, int32_t width, int32_t height,
                           uint32_t bpp) {
  const UINT row = (UINT)width * bpp;
  /* In order: a negative origin, one column too many, two columns starting at the last one, the
     row just below the picture, and a negative height. */
  const WICRect outside[] = {{-1, 0, 1, 1}, {0, 0, width + 1, 1}, {width - 1, 0, 2, 1},
                             {0, height, 1, 1}, {0, 0, 1, -1}};
  /* Two full rows need exactly row * 2 bytes. At 10 pixels of 3 bytes, row is 30, so the last two
     calls offer a stride of 29 and then a buffer of 59, each one byte too small. */
  const WICRect rows = {0, 0, width, 2};
  uint8_t* buffer = (uint8_t*)malloc(row * 2);
  if (!buffer) exit(2);
  for (size_t i = 0; i < sizeof outside / sizeof *outside; ++i) {
    CHECK(FAILED(IWICBitmapSource_CopyPixels(source, &outside[i], row, row * 2, buffer)));
  }
  CHECK(FAILED(IWICBitmapSource_CopyPixels(source, &rows, row - 1, row * 2, buffer)));
  CHECK(FAILED(IWICBitmapSource_CopyPixels(source, &rows, row, row * 2 - 1, buffer)));
  free(buffer);
}

/* A still frame must refuse the query reader and leave the pointer NULL. An animated one must
   report the library's delay under the name WIC uses for GIF frames, so viewers that know GIF can
   read it. */
static void CheckDelay(IWICBitmapFrameDecode* frame, void* dec, const uint8_t* data,
                       int32_t size, int32_t index, int animated) {
  IWICMetadataQueryReader* reader = NULL;
  HRESULT hr = IWICBitmapFrameDecode_GetMetadataQueryReader(frame, &reader);
  if (!animated) {
    CHECK(FAILED(hr) && reader == NULL);
    return;
  }
  CHECK(hr == S_OK && reader != NULL);
  if (!reader) return;
  PROPVARIANT value;
  int32_t want = -1;
  PropVariantInit(&value);
  CHECK(vellumGetDelayTime(dec, data, size, index, &want) == VELLUM_OK);
  CHECK(IWICMetadataQueryReader_GetMetadataByName(reader, L"/grctlext/Delay", &value) == S_OK);
  /* The type is checked before the union member is read. The library's 32-bit delay is compared as
     an unsigned 16-bit number, the type GIF delays have in WIC. */
  CHECK(value.vt == VT_UI2 && value.uiVal == (USHORT)want);
  /* Frees what the variant may own and empties it, so it can be passed to the next query. */
  PropVariantClear(&value);
  /* An unknown name has to give this exact code, which callers use to tell an absent property from
     a broken file. */
  CHECK(IWICMetadataQueryReader_GetMetadataByName(reader, L"/nothing", &value) ==
        WINCODEC_ERR_PROPERTYNOTFOUND);
  IWICMetadataQueryReader_Release(reader);
}

/* Scaled decodes through IWICBitmapSourceTransform at thumbnail sizes, against the
 * library's decode at those sizes. */
static void CheckTransform(IWICBitmapFrameDecode* frame, void* dec, const uint8_t* data,
                           int32_t size, int32_t index, int32_t width, int32_t height,
                           const GUID* native, int32_t nativeFormat, uint32_t bpp) {
  IWICBitmapSourceTransform* transform = NULL;
  BOOL supported = TRUE;
  const int32_t longest = width > height ? width : height;
  /* Half size, longest side 32, a single pixel, and full width at a third of the height, which
     changes the proportions. A 200x100 frame gives 100x50, 32x16, 1x1 and 200x33. Integer division
     can reach 0, as for 1000x10 where 10 * 32 / 1000 is 0, so each side is raised to at least 1. */
  const int32_t sizes[][2] = {
      {width / 2 ? width / 2 : 1, height / 2 ? height / 2 : 1},
      {width * 32 / longest ? width * 32 / longest : 1, height * 32 / longest ? height * 32 / longest : 1},
      {1, 1},
      {width, height / 3 ? height / 3 : 1},
  };
  CHECK(IWICBitmapFrameDecode_QueryInterface(frame, &IID_VellumWICBitmapSourceTransform,
                                             (void**)&transform) == S_OK);
  if (!transform) return;
  CHECK(transform->lpVtbl->DoesSupportTransform(transform, WICBitmapTransformRotate0,
                                                &supported) == S_OK && supported);
  /* The first call left `supported` true, so the codec has to write FALSE here and not merely
     return S_OK. */
  CHECK(transform->lpVtbl->DoesSupportTransform(transform, WICBitmapTransformRotate90,
                                                &supported) == S_OK && !supported);
  for (size_t s = 0; s < sizeof sizes / sizeof *sizes; ++s) {
    const int32_t w = sizes[s][0], h = sizes[s][1];
    UINT cw = (UINT)w, ch = (UINT)h;
    GUID format = *native;
    uint8_t* want = Reference(dec, data, size, index, w, h, nativeFormat, bpp);
    uint8_t* got = (uint8_t*)malloc((size_t)w * h * bpp);
    if (!got) exit(2);
    /* A size the library can produce has to come back unchanged; a codec that rounded it would
       make callers scale a second time. */
    CHECK(transform->lpVtbl->GetClosestSize(transform, &cw, &ch) == S_OK && cw == (UINT)w &&
          ch == (UINT)h);
    /* With no rectangle the whole scaled picture is copied. The width and height are those of the
       scaled picture, not of the frame. */
    CHECK(transform->lpVtbl->CopyPixels(transform, NULL, w, h, &format,
                                        WICBitmapTransformRotate0, w * bpp, w * h * bpp,
                                        got) == S_OK);
    CHECK(memcmp(got, want, (size_t)w * h * bpp) == 0);
    if (w > 2 && h > 2) { /* a rectangle of the scaled picture */
      /* The rectangle counts in pixels of the scaled picture and leaves out a border of one: 5x4
         gives 3x2 at (1, 1). Sides of 2 or less would leave it empty, hence the condition. The
         stride stays that of a full row, so the copied rows lie further apart than their own
         length. */
      const WICRect rect = {1, 1, w - 2, h - 2};
      CHECK(transform->lpVtbl->CopyPixels(transform, &rect, w, h, &format,
                                          WICBitmapTransformRotate0, w * bpp, w * h * bpp,
                                          got) == S_OK);
      CHECK(SameRect(want, w, bpp, &rect, got, w * bpp));
    }
    free(want);
    free(got);
  }
  {
    /* Another of the library's formats, RGBA, at a quarter of the size. */
    const int32_t w = width / 4 ? width / 4 : 1, h = height / 4 ? height / 4 : 1;
    GUID format = GUID_WICPixelFormat32bppRGBA;
    /* RGBA takes four bytes a pixel whatever the native format is, so the buffer and strides here
       do not use bpp. */
    uint8_t* want = Reference(dec, data, size, index, w, h, VELLUM_OUT_RGBA, 4);
    uint8_t* got = (uint8_t*)malloc((size_t)w * h * 4);
    if (!got) exit(2);
    CHECK(transform->lpVtbl->CopyPixels(transform, NULL, w, h, &format,
                                        WICBitmapTransformRotate0, w * 4, w * h * 4,
                                        got) == S_OK);
    CHECK(memcmp(got, want, (size_t)w * h * 4) == 0);
    /* The same arguments as the call before except for the rotation, so the error can only come
       from that. It must match the answer DoesSupportTransform gave. */
    CHECK(transform->lpVtbl->CopyPixels(transform, NULL, w, h, &format,
                                        WICBitmapTransformRotate90, w * 4, w * h * 4,
                                        got) == WINCODEC_ERR_UNSUPPORTEDOPERATION);
    free(want);
    free(got);
  }
  {
    /* Asks for twice the width and no height: for a 128x96 frame, 256x0 must become 128x1. Each
       side is brought into range by itself, without keeping the proportions. */
    UINT cw = (UINT)width * 2, ch = 0;
    CHECK(transform->lpVtbl->GetClosestSize(transform, &cw, &ch) == S_OK &&
          cw == (UINT)width && ch == 1);
  }
  transform->lpVtbl->Release(transform);
}

/* WIC's own format converter over the frame: 24bppBGR frames to 32bppBGRA (alpha 255),
 * 32bppBGRA frames to 24bppBGR (alpha dropped). */
static void CheckConverter(IWICBitmapFrameDecode* frame, const uint8_t* want, int32_t width,
                           int32_t height, int alpha) {
  IWICBitmapSource* converted = NULL;
  /* Bytes per pixel on each side of the conversion, which always goes to the format the frame does
     not have. */
  const uint32_t from = alpha ? 4 : 3, to = alpha ? 3 : 4;
  const size_t pixels = (size_t)width * height;
  uint8_t* got = (uint8_t*)malloc(pixels * to);
  if (!got) exit(2);
  /* The converter pulls its pixels from the frame through CopyPixels when it is read, so the frame
     must outlive it. */
  CHECK(WICConvertBitmapSource(alpha ? &GUID_WICPixelFormat24bppBGR : &GUID_WICPixelFormat32bppBGRA,
                               (IWICBitmapSource*)frame, &converted) == S_OK);
  if (converted) {
    CHECK(IWICBitmapSource_CopyPixels(converted, NULL, width * to, (UINT)(pixels * to), got) ==
          S_OK);
    int same = 1;
    for (size_t i = 0; i < pixels && same; ++i) {
      /* Blue, green and red lie in the first three bytes of both formats, so they compare
         directly, with i scaled by each side's own pixel size. The fourth byte is looked at only
         when the target has one, and must then be opaque. */
      same = memcmp(got + i * to, want + i * from, 3) == 0 && (alpha || got[i * to + 3] == 255);
    }
    CHECK(same);
    IWICBitmapSource_Release(converted);
  }
  free(got);
}

/* Makes the reference once at full size and lends it to the copy and converter checks; the scaled
   checks make their own. The same decoder handle and file bytes serve every call, so both must
   stay alive until it returns. */
static void CheckFrame(IWICBitmapDecoder* decoder, void* dec, const uint8_t* data, int32_t size,
                       const HeaderInfo* info, int32_t index) {
  IWICBitmapFrameDecode* frame = NULL;
  IWICBitmapSource* source;
  /* Image types 1 and 4 carry alpha, types 3 and 4 are animated. The first choice fixes the native
     format on both sides of the comparison, the second whether a delay is expected. */
  const int alpha = info->imageType == 1 || info->imageType == 4;
  const int animated = info->imageType == 3 || info->imageType == 4;
  const GUID* native = alpha ? &GUID_WICPixelFormat32bppBGRA : &GUID_WICPixelFormat24bppBGR;
  const int32_t nativeFormat = alpha ? VELLUM_OUT_BGRA : VELLUM_OUT_BGR24;
  const uint32_t bpp = alpha ? 4 : 3;
  const int32_t w = info->width, h = info->height;
  UINT width = 0, height = 0;
  GUID format;
  double dpiX = 0, dpiY = 0;

  CHECK(IWICBitmapDecoder_GetFrame(decoder, (UINT)index, &frame) == S_OK && frame != NULL);
  if (!frame) return;
  /* A frame interface begins with the methods of IWICBitmapSource, so the cast needs no
     QueryInterface. It takes no reference either, and only `frame` is released. */
  source = (IWICBitmapSource*)frame;
  CHECK(IWICBitmapFrameDecode_GetSize(frame, &width, &height) == S_OK && width == (UINT)w &&
        height == (UINT)h);
  CHECK(IWICBitmapFrameDecode_GetPixelFormat(frame, &format) == S_OK &&
        IsEqualGUID(&format, native));
  CHECK(IWICBitmapFrameDecode_GetResolution(frame, &dpiX, &dpiY) == S_OK && dpiX == 96.0 &&
        dpiY == 96.0);
  {
    uint8_t* want = Reference(dec, data, size, index, w, h, nativeFormat, bpp);
    const WICRect whole = {0, 0, w, h};
    /* The first and the last pixel, an inner block, the lower half, and part of the top row. A
       96x64 frame gives {1, 2, 48, 21}, {0, 32, 96, 32} and {32, 0, 64, 1} for the last three. */
    const WICRect rects[] = {{0, 0, 1, 1}, {w - 1, h - 1, 1, 1}, {1, 2, w / 2, h / 3},
                             {0, h / 2, w, h - h / 2}, {w / 3, 0, w - w / 3, 1}};
    CheckRect(source, want, w, bpp, whole, 0);
    for (size_t i = 0; i < sizeof rects / sizeof *rects; ++i) {
      /* The padding grows as 1, 4, 7, 10, 13 bytes, which gives strides that are not multiples of
         four. */
      CheckRect(source, want, w, bpp, rects[i], (UINT)(i * 3 + 1));
    }
    CheckBadCopies(source, w, h, bpp);
    CheckConverter(frame, want, w, h, alpha);
    free(want);
  }
  CheckDelay(frame, dec, data, size, index, animated);
  CheckTransform(frame, dec, data, size, index, w, h, native, nativeFormat, bpp);
  IWICBitmapFrameDecode_Release(frame);
}

/* Compares the identity WIC reports for the chosen decoder with the codec's own, which proves that
   this codec and not another one opened the file. */
static void CheckDecoderInfo(IWICBitmapDecoder* decoder) {
  IWICBitmapDecoderInfo* info = NULL;
  CLSID clsid;
  WCHAR text[64];
  UINT length = 0;
  GUID container;
  CHECK(IWICBitmapDecoder_GetContainerFormat(decoder, &container) == S_OK &&
        IsEqualGUID(&container, &GUID_ContainerFormatVellum));
  CHECK(IWICBitmapDecoder_GetDecoderInfo(decoder, &info) == S_OK && info != NULL);
  if (!info) return;
  CHECK(IWICBitmapDecoderInfo_GetCLSID(info, &clsid) == S_OK &&
        IsEqualCLSID(&clsid, &CLSID_VellumWicDecoder));
  /* 64 is the room in `text` in characters, not bytes. The comparison is with the whole string, so
     a second extension in the list would fail it. */
  CHECK(IWICBitmapDecoderInfo_GetFileExtensions(info, 64, text, &length) == S_OK &&
        wcscmp(text, L".vlm") == 0);
  CHECK(IWICBitmapDecoderInfo_GetMimeTypes(info, 64, text, &length) == S_OK &&
        wcscmp(text, L"image/x-vellum") == 0);
  IWICBitmapDecoderInfo_Release(info);
}

static int Decode(const char* image, const char* copy) {
  int32_t size = 0;
  /* These bytes serve the library calls and also back the memory stream below, which reads them in
     place, so they are freed only at the very end. */
  uint8_t* data = ReadWholeFile(image, &size);
  HeaderInfo info;
  void* dec;
  IWICBitmapDecoder* decoder = NULL;
  UINT count = 0;
  HRESULT hr;
  IWICBitmapFrameDecode* frame = NULL;

  memset(&info, 0, sizeof info);
  CHECK(vellumParseHeader(data, size, &info) == VELLUM_OK);
  dec = vellumDecCreate(data, size);
  CHECK(dec != NULL);
  if (!dec) return 1;
  /* Only the copy goes through WIC. Having no extension, it can be matched to the codec by its
     content alone. */
  hr = Open(copy, &decoder);
  CHECK(hr == S_OK && decoder != NULL);
  if (!decoder) {
    fprintf(stderr, "CreateDecoderFromFilename: 0x%08lx\n", (unsigned long)hr);
    return 1;
  }
  CheckDecoderInfo(decoder);
  CHECK(IWICBitmapDecoder_GetFrameCount(decoder, &count) == S_OK && count == (UINT)info.frameCount);
  {
    /* The same bytes from memory, through CreateDecoderFromStream, with the stream not at its
     * start: WIC picks the codec by content and the codec reads the stream from its start. */
    IWICStream* stream = NULL;
    IWICBitmapDecoder* fromStream = NULL;
    LARGE_INTEGER at;
    UINT streamCount = 0;
    /* Any position other than 0 does: a codec that read on from here would miss the first three
       bytes of the file. */
    at.QuadPart = 3;
    CHECK(IWICImagingFactory_CreateStream(g_factory, &stream) == S_OK);
    CHECK(IWICStream_InitializeFromMemory(stream, data, (DWORD)size) == S_OK);
    CHECK(IWICStream_Seek(stream, at, STREAM_SEEK_SET, NULL) == S_OK);
    CHECK(IWICImagingFactory_CreateDecoderFromStream(g_factory, (IStream*)stream, NULL,
                                                     WICDecodeMetadataCacheOnDemand,
                                                     &fromStream) == S_OK);
    if (fromStream) {
      CHECK(IWICBitmapDecoder_GetFrameCount(fromStream, &streamCount) == S_OK &&
            streamCount == count);
      /* The last frame is asked for first on this new decoder, so an animated image has to be
         decoded up to it without the earlier frames having been requested. */
      CheckFrame(fromStream, dec, data, size, &info, info.frameCount - 1);
      IWICBitmapDecoder_Release(fromStream);
    }
    IWICStream_Release(stream);
  }
  for (int32_t k = 0; k < info.frameCount; ++k) CheckFrame(decoder, dec, data, size, &info, k);
  /* Valid indexes end at count - 1. The first one past them must fail and leave the pointer NULL,
     since callers release whatever is not NULL. */
  CHECK(FAILED(IWICBitmapDecoder_GetFrame(decoder, count, &frame)) && frame == NULL);
  IWICBitmapDecoder_Release(decoder);
  vellumDecDestroy(dec);
  free(data);
  printf("%s: %u frame(s) of %dx%d through WIC match the library's decode\n", image, count,
         info.width, info.height);
  return HostFailures() ? 1 : 0;
}

/* The first failing call for FILE, or S_OK when every frame decoded whole and scaled. */
static HRESULT FirstFailure(const char* path) {
  IWICBitmapDecoder* decoder = NULL;
  UINT count = 0;
  HRESULT hr = Open(path, &decoder);
  if (FAILED(hr)) return hr;
  hr = IWICBitmapDecoder_GetFrameCount(decoder, &count);
  /* Each step runs only while hr is a success, so the value returned belongs to the first call
     that failed. Cleanup does not touch hr. */
  for (UINT k = 0; SUCCEEDED(hr) && k < count; ++k) {
    IWICBitmapFrameDecode* frame = NULL;
    IWICBitmapSourceTransform* transform = NULL;
    UINT w = 0, h = 0;
    hr = IWICBitmapDecoder_GetFrame(decoder, k, &frame);
    if (SUCCEEDED(hr)) hr = IWICBitmapFrameDecode_GetSize(frame, &w, &h);
    if (SUCCEEDED(hr)) {
      /* Four bytes a pixel is enough for either native format; a 24-bit frame merely leaves the
         end of each row unused. */
      const UINT stride = w * 4;
      uint8_t* pixels = (uint8_t*)malloc((size_t)stride * h);
      if (!pixels) exit(2);
      hr = IWICBitmapFrameDecode_CopyPixels(frame, NULL, stride, stride * h, pixels);
      if (SUCCEEDED(hr)) {
        hr = IWICBitmapFrameDecode_QueryInterface(frame, &IID_VellumWICBitmapSourceTransform,
                                                  (void**)&transform);
      }
      if (SUCCEEDED(hr)) {
        /* Asks for BGRA whatever the frame's own format is, so one stride formula fits. */
        GUID format = GUID_WICPixelFormat32bppBGRA;
        const UINT tw = w / 2 ? w / 2 : 1, th = h / 2 ? h / 2 : 1;
        /* The full-size buffer is used again: halving each side, with at least 1, cannot need more
           room than w * h * 4. A 101x75 frame is asked for at 50x37. */
        hr = transform->lpVtbl->CopyPixels(transform, NULL, tw, th, &format,
                                           WICBitmapTransformRotate0, tw * 4, tw * th * 4, pixels);
        transform->lpVtbl->Release(transform);
      }
      free(pixels);
    }
    /* The frame is NULL when GetFrame itself failed. */
    if (frame) IWICBitmapFrameDecode_Release(frame);
  }
  IWICBitmapDecoder_Release(decoder);
  return hr;
}

int main(int argc, char** argv) {
  int status = 0;
  if (argc < 3) {
    fprintf(stderr, "usage: wic_host decode IMAGE COPY | fail FILE... | absent FILE\n");
    return 2;
  }
  CHECK(SUCCEEDED(CoInitializeEx(NULL, COINIT_APARTMENTTHREADED)));
  CHECK(CoCreateInstance(&CLSID_WICImagingFactory, NULL, CLSCTX_INPROC_SERVER,
                         &IID_IWICImagingFactory, (void**)&g_factory) == S_OK);
  if (!g_factory) return 1;
  if (strcmp(argv[1], "decode") == 0 && argc == 4) {
    status = Decode(argv[2], argv[3]);
  } else if (strcmp(argv[1], "fail") == 0) {
    /* Success counts as the failure here. The loop goes on after one, so the code of every file
       gets printed. */
    for (int i = 2; i < argc; ++i) {
      const HRESULT hr = FirstFailure(argv[i]);
      printf("%s: 0x%08lx\n", argv[i], (unsigned long)hr);
      if (SUCCEEDED(hr)) status = 1;
    }
  } else if (strcmp(argv[1], "absent") == 0 && argc == 3) {
    IWICBitmapDecoder* decoder = NULL;
    const HRESULT hr = Open(argv[2], &decoder);
    printf("%s: 0x%08lx\n", argv[2], (unsigned long)hr);
    /* Only this code passes: a file that could not be opened would give another one and must not
       be taken for an unregistered codec. */
    CHECK(hr == WINCODEC_ERR_COMPONENTNOTFOUND && decoder == NULL);
    status = HostFailures() ? 1 : 0;
  } else {
    fprintf(stderr, "wic_host: unknown mode %s\n", argv[1]);
    return 2;
  }
  /* Interfaces have to be released while COM is still running, so this comes before
     CoUninitialize. */
  IWICImagingFactory_Release(g_factory);
  CoUninitialize();
  /* The condition covers both parts: `status` from the chosen mode, and checks that failed outside
     it, such as the start of COM above. */
  return status || HostFailures() ? 1 : 0;
}
