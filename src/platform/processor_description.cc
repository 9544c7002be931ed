// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Processor facts from the system backend, or in test builds from the processor override
// when one is in force.
#include "platform/processor_description.h"

#include "platform/processor_description_os.h"
#ifdef VELLUM_TEST_HOOKS
#include "platform/processor_override.h"
#endif

namespace vellum::platform {

// The override is looked up on each call here and in LogicalProcessorCount, whereas ProcessorKey
// settles its source once, in Open.
bool ProbeCpuid() noexcept {
#ifdef VELLUM_TEST_HOOKS
  if (const ProcessorFacts* facts = ActiveProcessorOverride()) return facts->cpuidAvailable;
#endif
  return OsProbeCpuid();
}

uint32_t LogicalProcessorCount() noexcept {
#ifdef VELLUM_TEST_HOOKS
  if (const ProcessorFacts* facts = ActiveProcessorOverride()) return facts->logicalProcessors;
#endif
  return OsLogicalProcessorCount();
}

ProcessorKey::~ProcessorKey() {
  Close();
}

bool ProcessorKey::Open() noexcept {
  // Dropping the earlier state first keeps a second Open from leaking os_ and from leaving a stale
  // overridden_, which the queries check before os_.
  Close();
#ifdef VELLUM_TEST_HOOKS
  if (const ProcessorFacts* facts = ActiveProcessorOverride()) {
    // An override without a key fails here and does not fall through to the system's own key.
    if (!facts->keyPresent) return false;
    overridden_ = facts;
    return true;
  }
#endif
  os_ = OsOpenProcessorKey();
  return os_ != nullptr;
}

void ProcessorKey::Close() noexcept {
  if (os_) OsCloseProcessorKey(os_);
  os_ = nullptr;
  overridden_ = nullptr;
}

bool ProcessorKey::QueryClockMhz(uint32_t* mhz) const noexcept {
#ifdef VELLUM_TEST_HOOKS
  if (overridden_) {
    if (!overridden_->clockMhz) return false;
    *mhz = *overridden_->clockMhz;
    return true;
  }
#endif
  return os_ && OsQueryClockMhz(os_, mhz);
}

size_t ProcessorKey::QueryName(char16_t* out, size_t capacity) const noexcept {
#ifdef VELLUM_TEST_HOOKS
  if (overridden_) {
    const char16_t* name = overridden_->name;
    if (!name) return 0;
    size_t units = 0;
    // The capacity test comes first, so neither array is touched past that count: with capacity 3,
    // a stored u"Intel" gives "Int" and returns 3.
    while (units < capacity && name[units] != u'\0') {
      out[units] = name[units];
      ++units;
    }
    return units;
  }
#endif
  // A closed key has both pointers null and yields 0 units.
  return os_ ? OsQueryName(os_, out, capacity) : 0;
}

}  // namespace vellum::platform
