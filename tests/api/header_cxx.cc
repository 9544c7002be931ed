// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Both public headers compile on their own as C++, in a host that defines
// common bare names as macros.
#define OK "host macro"
#define ERR_INVALID "host macro"
#define OUT_RGBA "host macro"
#include <vellum/vellumCodec.h>
#include <vellum/vellumDecoder.h>

int VellumHeaderCxxCheck();
int VellumHeaderCxxCheck() {
  OpenParams params = {};
  DefaultParams defaults = {};
  return params.word[1] + defaults.width + vellum::CTRL_DRAIN + VELLUM_OUT_RGBA;
}
