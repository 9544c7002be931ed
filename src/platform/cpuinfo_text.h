// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Parsers of the processor facts Linux publishes as text in /proc/cpuinfo and cpufreq files.
// The text is untrusted: any bytes, any length.
#ifndef VELLUM_PLATFORM_CPUINFO_TEXT_H_
#define VELLUM_PLATFORM_CPUINFO_TEXT_H_

#include <cstdint>
#include <string_view>

namespace vellum::platform {

// Finds the value of `key` in the first processor's block of /proc/cpuinfo text: lines of the
// form "<key><blanks>:<blanks><value>", the block ending at the first empty line after a
// non-empty one. On success *value views the text after the colon and its leading blanks, up
// to the line end (a trailing '\r' excluded). The first line with the key wins.
[[nodiscard]] bool FindCpuinfoValue(std::string_view text, std::string_view key,
                                    std::string_view* value) noexcept;

// Parses a cpufreq frequency in kHz ("3400000\n": decimal digits, then only whitespace) into
// MHz rounded to nearest, halves up. False, leaving *mhz alone, for malformed text or a result
// that does not fit 32 bits.
[[nodiscard]] bool ParseKilohertzAsMhz(std::string_view text, uint32_t* mhz) noexcept;

// Parses a cpuinfo clock in MHz ("2445.406": digits, optionally a point and digits, then only
// whitespace) rounded to nearest by the first fractional digit, halves up. False, leaving *mhz
// alone, for malformed text or a result that does not fit 32 bits.
[[nodiscard]] bool ParseMhz(std::string_view text, uint32_t* mhz) noexcept;

}  // namespace vellum::platform

#endif  // VELLUM_PLATFORM_CPUINFO_TEXT_H_
