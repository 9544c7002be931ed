/* Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
 * What a thumbnail costs a WIC host: a scaled decode through the codec's
 * IWICBitmapSourceTransform, against its peer, a full-size decode scaled by WIC's own scaler
 * (IWICBitmapScaler, Fant), and against the library's scaled decode called directly. Each
 * figure is the fastest of ROUNDS rounds of a fresh decoder per thumbnail (file read,
 * decode, scale), in milliseconds.
 *
 * Usage: wic_scale_bench FILE.vlm WIDTH HEIGHT [ROUNDS] */
#define COBJMACROS
#include <windows.h>
#include <initguid.h>
#include <wincodec.h>

#include <stdio.h>
#include <stdlib.h>
#include <vellum/vellumDecoder.h>

#include "host_files.h"
#include "wic_declarations.h"

/* Main fills these before the first timed run, and the three routes only read the settings. They
   all write into the one g_pixels buffer, so allocating the output is never part of a timing. */
static IWICImagingFactory* g_factory;
static WCHAR g_path[4096];
static UINT g_width, g_height;
static BYTE* g_pixels;

/* Ends the process on a failed HRESULT, so callers use the returned interfaces without a check.
   FAILED looks only at the failure bit, so success codes such as S_FALSE pass. */
static void Must(HRESULT hr, const char* what) {
  if (FAILED(hr)) {
    fprintf(stderr, "%s: 0x%08lx\n", what, (unsigned long)hr);
    exit(1);
  }
}

/* The caller receives two references, the returned frame and *decoder, and must release both. */
static IWICBitmapFrameDecode* OpenFrame(IWICBitmapDecoder** decoder) {
  IWICBitmapFrameDecode* frame = NULL;
  Must(IWICImagingFactory_CreateDecoderFromFilename(g_factory, g_path, NULL, GENERIC_READ,
                                                    WICDecodeMetadataCacheOnDemand, decoder),
       "CreateDecoderFromFilename");
  Must(IWICBitmapDecoder_GetFrame(*decoder, 0, &frame), "GetFrame");
  return frame;
}

/* The size is requested in the copy call itself, so the codec delivers thumbnail pixels directly.
   A frame without the transform interface ends the run. */
static void ThroughTransform(void) {
  IWICBitmapDecoder* decoder = NULL;
  IWICBitmapFrameDecode* frame = OpenFrame(&decoder);
  IWICBitmapSourceTransform* transform = NULL;
  GUID format = GUID_WICPixelFormat24bppBGR;
  Must(IWICBitmapFrameDecode_QueryInterface(frame, &IID_VellumWICBitmapSourceTransform,
                                            (void**)&transform),
       "IWICBitmapSourceTransform");
  /* The NULL rectangle asks for the whole picture. Rows are packed at three bytes per pixel: a 200
     x 100 thumbnail has a stride of 600 and a buffer of 60000 bytes. */
  Must(transform->lpVtbl->CopyPixels(transform, NULL, g_width, g_height, &format,
                                     WICBitmapTransformRotate0, g_width * 3,
                                     g_width * g_height * 3, g_pixels),
       "transform CopyPixels");
  transform->lpVtbl->Release(transform);
  IWICBitmapFrameDecode_Release(frame);
  IWICBitmapDecoder_Release(decoder);
}

static void ThroughScaler(void) {
  IWICBitmapDecoder* decoder = NULL;
  IWICBitmapFrameDecode* frame = OpenFrame(&decoder);
  IWICBitmapScaler* scaler = NULL;
  Must(IWICImagingFactory_CreateBitmapScaler(g_factory, &scaler), "CreateBitmapScaler");
  Must(IWICBitmapScaler_Initialize(scaler, (IWICBitmapSource*)frame, g_width, g_height,
                                   WICBitmapInterpolationModeFant),
       "scaler Initialize");
  /* WIC's scaler pulls pixels from its source when output is requested, so this call belongs
     inside the timing. */
  Must(IWICBitmapScaler_CopyPixels(scaler, NULL, g_width * 3, g_width * g_height * 3, g_pixels),
       "scaler CopyPixels");
  IWICBitmapScaler_Release(scaler);
  IWICBitmapFrameDecode_Release(frame);
  IWICBitmapDecoder_Release(decoder);
}

static const char* g_file;
/* Reads the file on every run, because the WIC routes also open it by name each time. The data is
   freed only after the decoder that was created on it. */
static void ThroughLibrary(void) {
  int32_t size = 0;
  uint8_t* data = ReadWholeFile(g_file, &size);
  void* dec = vellumDecCreate(data, size);
  OutputBuffer out = {g_pixels, 0, (int32_t)g_width, (int32_t)g_height, VELLUM_OUT_BGR24, 0};
  if (!dec || vellumDecodeImage(dec, data, size, 0, &out) != VELLUM_OK) {
    fprintf(stderr, "library decode failed\n");
    exit(1);
  }
  vellumDecDestroy(dec);
  free(data);
}

/* Returns the smallest time, which is the one least disturbed by other work on the machine. At
   least one round is needed, or the starting 1e30 would come back; main rejects smaller counts. */
static double BestMs(void (*run)(void), int rounds) {
  LARGE_INTEGER frequency, start, end;
  double best = 1e30;
  QueryPerformanceFrequency(&frequency);
  run(); /* warm-up: loads the DLLs */
  for (int i = 0; i < rounds; ++i) {
    QueryPerformanceCounter(&start);
    run();
    QueryPerformanceCounter(&end);
    /* Ticks become milliseconds: 25000 ticks at 10000000 per second give 2.5. */
    const double ms = (double)(end.QuadPart - start.QuadPart) * 1000.0 / (double)frequency.QuadPart;
    if (ms < best) best = ms;
  }
  return best;
}

int main(int argc, char** argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: wic_scale_bench FILE.vlm WIDTH HEIGHT [ROUNDS]\n");
    return 2;
  }
  const int rounds = argc > 4 ? atoi(argv[4]) : 10;
  g_file = argv[1];
  g_width = (UINT)atoi(argv[2]);
  g_height = (UINT)atoi(argv[3]);
  /* The length of -1 converts the terminating zero too, and a path that does not fit in g_path
     returns 0. Text that is not a number becomes 0 in atoi and is refused here. */
  if (!MultiByteToWideChar(CP_ACP, 0, argv[1], -1, g_path, 4096) || g_width < 1 ||
      g_height < 1 || rounds < 1) {
    return 2;
  }
  g_pixels = (BYTE*)malloc((size_t)g_width * g_height * 3);
  if (!g_pixels) return 2;
  /* COM must be initialised on this thread before the factory can be created. */
  Must(CoInitializeEx(NULL, COINIT_APARTMENTTHREADED), "CoInitializeEx");
  Must(CoCreateInstance(&CLSID_WICImagingFactory, NULL, CLSCTX_INPROC_SERVER,
                        &IID_IWICImagingFactory, (void**)&g_factory),
       "imaging factory");
  const double transform = BestMs(ThroughTransform, rounds);
  const double scaler = BestMs(ThroughScaler, rounds);
  const double library = BestMs(ThroughLibrary, rounds);
  printf("%ux%u thumbnail of %s, fastest of %d:\n", g_width, g_height, argv[1], rounds);
  printf("  IWICBitmapSourceTransform      %8.2f ms\n", transform);
  /* Ratios are relative to the transform: 30 ms against 12 ms prints 2.50x, so a value above 1
     means the transform was faster. */
  printf("  full decode + IWICBitmapScaler %8.2f ms  (%.2fx the transform)\n", scaler,
         scaler / transform);
  printf("  library scaled decode          %8.2f ms  (%.2fx the transform)\n", library,
         library / transform);
  /* The factory has to go before CoUninitialize, which shuts down COM on this thread. */
  IWICImagingFactory_Release(g_factory);
  CoUninitialize();
  return 0;
}
