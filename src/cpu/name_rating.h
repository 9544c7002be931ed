// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Rating of a processor name by the name fragments of known processor families.
#ifndef VELLUM_CPU_NAME_RATING_H_
#define VELLUM_CPU_NAME_RATING_H_

#include <cstddef>
#include <cstdint>

namespace vellum {

// Size of the 8-bit name buffers: at most 255 bytes of text and a terminator.
inline constexpr size_t kNameTextBytes = 256;

// Turns `name` (up to its first zero unit, at most `maxUnits` units) into the text that is
// rated: converted to 8-bit text (ASCII kept, other characters '?'; empty if it does not fit),
// A to Z lower-cased, and text in parentheses removed with the parentheses. The first ")"
// ends a parenthesis however many "(" opened it; a stray ")" is kept. When a "(" is never
// closed, nothing is removed. Writes a terminated string into out[kNameTextBytes].
void CleanProcessorName(const char16_t* name, size_t maxUnits, char* out) noexcept;

// The rating of the first name fragment that occurs in the cleaned name `text`, searched in
// table order; 100 when none occurs.
[[nodiscard]] uint32_t RateCleanedName(const char* text) noexcept;

}  // namespace vellum

#endif  // VELLUM_CPU_NAME_RATING_H_
