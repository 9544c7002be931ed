// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Prints what the processor identification, the CPU score and H265Dec's default parameters
// make of this machine's registry, one line of key=value pairs, for registry_test.sh:
//   cpuid clock count units rating class level guard name
// name, last on the line, is the identified name with every unit outside printable ASCII shown as
// '?'; guard is 1 when the exception guard turned a faulting instruction (UD2) into a result.
#include <cstdint>
#include <cstdio>
#include <string>

#include "cpu/cpu_score.h"
#include "cpu/identify_processor.h"
#include "platform/guarded_instruction_win32.h"
#include "platform/wide_string.h"
#include "vellum/vellumCodec.h"

int main() {
  vellum::CpuDescription description{};
  vellum::IdentifyProcessor(&description);
  const uint32_t units = vellum::platform::WideStringLength(description.name);
  std::string name;
  for (uint32_t i = 0; i < units; ++i) {
    const char16_t unit = description.name[i];
    name.push_back(unit >= 0x20 && unit < 0x7F ? static_cast<char>(unit) : '?');
  }
  vellum::platform::FreeWideString(description.name);

  vellum::CpuScore score;
  const uint32_t performanceClass = score.GetScore();
  const uint32_t rating = score.RateName();

  int32_t level = -1;
  VCodec* codec = nullptr;
  if (create(&codec)) {
    DefaultParams params{};
    DefaultParams* out = &params;
    if (codec->GetDefaultParams(&out, 0) == 1) level = params.cpuLevel;
    release(codec);
  }
  const bool guardCaught =
      !vellum::platform::ExecutesWithoutFault(vellum::platform::GuardedInstruction::kUndefined);

  std::printf("cpuid=%u clock=%u count=%u units=%u rating=%u class=%u level=%d guard=%d name=%s\n",
              static_cast<unsigned>(description.cpuidAvailable),
              static_cast<unsigned>(description.clockMhz),
              static_cast<unsigned>(description.processorCount), static_cast<unsigned>(units),
              static_cast<unsigned>(rating), static_cast<unsigned>(performanceClass),
              static_cast<int>(level), guardCaught ? 1 : 0, name.c_str());
  return 0;
}
