// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The 16-bit lane constants of the vector YUV to RGB rows (SSE2 and AVX2),
// shared so that both compute the same bytes.
#ifndef VELLUM_OUTPUT_YUV_LANE_CONSTANTS_H_
#define VELLUM_OUTPUT_YUV_LANE_CONSTANTS_H_

#include <cstdint>

namespace vellum::lanes {

// The portable formulas rewritten so that every product fits a 16-bit lane
// (the lane multiply keeps the low 16 bits; >> is the arithmetic lane shift):
//   video range, Y' = Y - 16, t = 42 Y' (298 = 256 + 42):
//     R = Y' + ((t - 103 V' + 128) >> 8) + 2 V'          409 = 512 - 103
//     G = Y' + ((t - 100 U' + 48 V' + 128) >> 8) - V'    208 = 256 - 48
//     B = Y' + ((t + 4 U' + 128) >> 8) + 2 U'            516 = 512 + 4
//   Moving a multiple of 256 out of a sum before >> 8 changes nothing, and
//   for 8-bit input the inner sums stay within -19388..29062, so these equal
//   the 32-bit formulas bit for bit.
//   full range:
//     R = Y + ((103 V' + 128) >> 8) + V'                 359 = 256 + 103
//     B = Y + ((198 U' + 128) >> 8) + U'                 454 = 256 + 198
//     G = Y - ((88 U' + 183 V' + 128) >> 8)
//   R and B are exact. The green sum spans -34560..34545 and wraps modulo
//   65536 in its lane where it leaves -32768..32767 (U' and V' both near
//   -128 or both near 127), giving a different green there.
constexpr int16_t kLumaOffset = 16;
constexpr int16_t kChromaOffset = 128;
constexpr int16_t kRound = 128;
constexpr int16_t kVideoY = 42;
constexpr int16_t kVideoRV = 103;
constexpr int16_t kVideoGU = 100;
constexpr int16_t kVideoGV = 48;
constexpr int16_t kFullRV = 103;
constexpr int16_t kFullGU = 88;
constexpr int16_t kFullGV = 183;
constexpr int16_t kFullBU = 198;

}  // namespace vellum::lanes

#endif  // VELLUM_OUTPUT_YUV_LANE_CONSTANTS_H_
