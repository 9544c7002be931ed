// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The operating-system backend behind processor_description.h, one implementation per system.
#ifndef VELLUM_PLATFORM_PROCESSOR_DESCRIPTION_OS_H_
#define VELLUM_PLATFORM_PROCESSOR_DESCRIPTION_OS_H_

#include <cstddef>
#include <cstdint>

namespace vellum::platform {

struct OsProcessorKey;

[[nodiscard]] bool OsProbeCpuid() noexcept;
[[nodiscard]] uint32_t OsLogicalProcessorCount() noexcept;

// Null when the description is missing or out of memory; release with OsCloseProcessorKey.
[[nodiscard]] OsProcessorKey* OsOpenProcessorKey() noexcept;
void OsCloseProcessorKey(OsProcessorKey* key) noexcept;

// Contracts as ProcessorKey::QueryClockMhz and ProcessorKey::QueryName; `key` is not null.
[[nodiscard]] bool OsQueryClockMhz(const OsProcessorKey* key, uint32_t* mhz) noexcept;
[[nodiscard]] size_t OsQueryName(const OsProcessorKey* key, char16_t* out,
                                 size_t capacity) noexcept;

}  // namespace vellum::platform

#endif  // VELLUM_PLATFORM_PROCESSOR_DESCRIPTION_OS_H_
