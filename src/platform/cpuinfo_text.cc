// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Parsers of /proc/cpuinfo lines and cpufreq frequency values.
#include "platform/cpuinfo_text.h"

#include <cstddef>

namespace vellum::platform {

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}
bool IsSpace(char c) {
  return IsBlank(c) || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsEmptyLine(std::string_view line) {
  for (char c : line) {
    if (!IsSpace(c)) return false;
  }
  return true;
}

bool OnlySpaceFrom(std::string_view text, size_t pos) {
  for (; pos < text.size(); ++pos) {
    if (!IsSpace(text[pos])) return false;
  }
  return true;
}

// Larger than any 32-bit result after scaling, small enough that value * 10 + 9 cannot wrap.
constexpr uint64_t kDigitsLimit = uint64_t{1} << 50;

// Reads decimal digits from *pos; false when there is none or the value passes kDigitsLimit.
bool ReadDigits(std::string_view text, size_t* pos, uint64_t* value) {
  const size_t start = *pos;
  uint64_t v = 0;
  while (*pos < text.size() && IsDigit(text[*pos])) {
    v = v * 10 + static_cast<uint64_t>(text[*pos] - '0');
    if (v > kDigitsLimit) return false;
    ++*pos;
  }
  *value = v;
  return *pos != start;
}

bool NarrowToMhz(uint64_t value, uint32_t* mhz) {
  if (value > UINT32_MAX) return false;
  *mhz = static_cast<uint32_t>(value);
  return true;
}

}  // namespace

bool FindCpuinfoValue(std::string_view text, std::string_view key,
                      std::string_view* value) noexcept {
  bool inBlock = false;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = pos;
    while (end < text.size() && text[end] != '\n') ++end;
    std::string_view line(text.data() + pos, end - pos);
    pos = end < text.size() ? end + 1 : end;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    if (IsEmptyLine(line)) {
      if (inBlock) return false;
      continue;
    }
    inBlock = true;
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    size_t nameEnd = colon;
    while (nameEnd > 0 && IsBlank(line[nameEnd - 1])) --nameEnd;
    if (std::string_view(line.data(), nameEnd) != key) continue;
    size_t valueStart = colon + 1;
    while (valueStart < line.size() && IsBlank(line[valueStart])) ++valueStart;
    *value = std::string_view(line.data() + valueStart, line.size() - valueStart);
    return true;
  }
  return false;
}

bool ParseKilohertzAsMhz(std::string_view text, uint32_t* mhz) noexcept {
  size_t pos = 0;
  uint64_t khz = 0;
  if (!ReadDigits(text, &pos, &khz) || !OnlySpaceFrom(text, pos)) return false;
  return NarrowToMhz((khz + 500) / 1000, mhz);
}

bool ParseMhz(std::string_view text, uint32_t* mhz) noexcept {
  size_t pos = 0;
  uint64_t whole = 0;
  if (!ReadDigits(text, &pos, &whole)) return false;
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    const size_t fractionStart = pos;
    // Only the first fractional digit decides the rounding; the others are skipped, so a long
    // fraction cannot overflow anything.
    while (pos < text.size() && IsDigit(text[pos])) ++pos;
    if (pos == fractionStart) return false;
    if (text[fractionStart] >= '5') ++whole;
  }
  if (!OnlySpaceFrom(text, pos)) return false;
  return NarrowToMhz(whole, mhz);
}

}  // namespace vellum::platform
