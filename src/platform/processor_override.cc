// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The per-thread processor-facts override used by tests.
#include "platform/processor_override.h"

namespace vellum::platform {

namespace {
thread_local const ProcessorFacts* g_override = nullptr;
}  // namespace

ScopedProcessorOverride::ScopedProcessorOverride(const ProcessorFacts& facts) noexcept
    : facts_(facts), previous_(g_override) {
  g_override = &facts_;
}

ScopedProcessorOverride::~ScopedProcessorOverride() {
  g_override = previous_;
}

const ProcessorFacts* ActiveProcessorOverride() noexcept {
  return g_override;
}

}  // namespace vellum::platform
