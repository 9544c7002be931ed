// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The name fragment table and the name cleaning that precedes the search.
#include "cpu/name_rating.h"

#include <cstring>

#include "platform/ansi_text.h"

namespace vellum {

namespace {

struct NameRating {
  const char* fragment;
  uint32_t rating;
};

// Searched in order, first match wins: every fragment stands before the shorter fragments it
// contains ("pentium dual" before "pentium d", "i7-4" before "i7", "amd e" before "amd").
constexpr NameRating kNameRatingTable[] = {
    {"atom", 40},         {"pentium m", 60},      {"pentium 3", 50},  {"pentium 4", 40},
    {"pentium dual", 90}, {"pentium d", 45},      {"pentium g", 110}, {"pentium cpu g", 110},
    {"celeron m", 60},    {"celeron 3", 50},      {"celeron 4", 40},  {"celeron d", 45},
    {"celeron g", 110},   {"celeron cpu g", 110}, {"celeron", 70},    {"core 2 duo", 110},
    {"i3-4", 130},        {"i5-4", 135},          {"i7-4", 140},      {"i3-3", 120},
    {"i5-3", 125},        {"i7-3", 130},          {"i3", 110},        {"i5", 115},
    {"i7", 120},          {"amd phenom", 100},    {"amd e", 70},      {"amd", 90},
};
static_assert(sizeof kNameRatingTable / sizeof kNameRatingTable[0] == 28);

constexpr uint32_t kUnknownNameRating = 100;

}  // namespace

void CleanProcessorName(const char16_t* name, size_t maxUnits, char* out) noexcept {
  char lowered[kNameTextBytes];
  if (!platform::WideToAnsi(name, maxUnits, lowered, sizeof lowered)) lowered[0] = '\0';
  for (char* c = lowered; *c != '\0'; ++c) {
    if (*c >= 'A' && *c <= 'Z') *c = static_cast<char>(*c - 'A' + 'a');
  }

  // `out` receives no more bytes than `lowered` holds, so it cannot overflow.
  bool inParentheses = false;
  size_t length = 0;
  for (const char* c = lowered; *c != '\0'; ++c) {
    if (*c == '(') {
      inParentheses = true;
    } else if (inParentheses) {
      if (*c == ')') inParentheses = false;
    } else {
      out[length++] = *c;
    }
  }
  out[length] = '\0';
  if (inParentheses) std::memcpy(out, lowered, std::strlen(lowered) + 1);
}

uint32_t RateCleanedName(const char* text) noexcept {
  for (const NameRating& row : kNameRatingTable) {
    if (std::strstr(text, row.fragment)) return row.rating;
  }
  return kUnknownNameRating;
}

}  // namespace vellum
