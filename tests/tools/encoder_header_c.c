/* Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
 * The encoder's public header compiled as C. */
#include <vellum/vellumEncoder.h>

int32_t EncoderHeaderFromC(void);

int32_t EncoderHeaderFromC(void) {
  VellumEncodeOptions options;
  vellumEncodeOptionsInit(&options);
  return vellumEncoderCrfForQuality(options.quality);
}
