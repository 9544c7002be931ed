// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Processor facts from the test override when one is in force, else from the system backend.
#include "platform/processor_description.h"

#include "platform/processor_description_os.h"

namespace vellum::platform {

bool ProbeCpuid() noexcept {
  if (const ProcessorFacts* facts = ActiveProcessorOverride()) return facts->cpuidAvailable;
  return OsProbeCpuid();
}

uint32_t LogicalProcessorCount() noexcept {
  if (const ProcessorFacts* facts = ActiveProcessorOverride()) return facts->logicalProcessors;
  return OsLogicalProcessorCount();
}

ProcessorKey::~ProcessorKey() {
  Close();
}

bool ProcessorKey::Open() noexcept {
  Close();
  if (const ProcessorFacts* facts = ActiveProcessorOverride()) {
    if (!facts->keyPresent) return false;
    facts_ = *facts;
    overridden_ = true;
    return true;
  }
  os_ = OsOpenProcessorKey();
  return os_ != nullptr;
}

void ProcessorKey::Close() noexcept {
  if (os_) OsCloseProcessorKey(os_);
  os_ = nullptr;
  overridden_ = false;
  facts_ = ProcessorFacts{};
}

bool ProcessorKey::QueryClockMhz(uint32_t* mhz) const noexcept {
  if (overridden_) {
    if (!facts_.clockMhz) return false;
    *mhz = *facts_.clockMhz;
    return true;
  }
  return os_ && OsQueryClockMhz(os_, mhz);
}

size_t ProcessorKey::QueryName(char16_t* out, size_t capacity) const noexcept {
  if (overridden_) {
    if (!facts_.name) return 0;
    size_t units = 0;
    while (units < capacity && facts_.name[units] != u'\0') {
      out[units] = facts_.name[units];
      ++units;
    }
    return units;
  }
  return os_ ? OsQueryName(os_, out, capacity) : 0;
}

}  // namespace vellum::platform
