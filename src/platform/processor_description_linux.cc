// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Linux backend of the processor facts: /proc/cpuinfo, cpufreq in sysfs, sysconf and CPUID.
#if defined(__linux__)

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string_view>

#include "base/allocator.h"
#include "platform/cpuid.h"
#include "platform/cpuinfo_text.h"
#include "platform/processor_description_os.h"
#include "platform/utf8_to_utf16.h"

namespace vellum::platform {

namespace {

constexpr char kCpuinfoPath[] = "/proc/cpuinfo";
// The processor's nominal (base) frequency in kHz, published by some cpufreq drivers. Other
// cpufreq values (current, minimum, maximum with boost) are not the nominal clock.
constexpr char kBaseFrequencyPath[] = "/sys/devices/system/cpu/cpu0/cpufreq/base_frequency";

// The first processor's block of /proc/cpuinfo takes a few kilobytes even with long flag lists;
// the file as a whole grows with the processor count and is not read further.
constexpr size_t kCpuinfoBytes = 16384;
// A frequency in kHz with its line end; anything longer is not a frequency.
constexpr size_t kFrequencyBytes = 32;

// Reads at most `capacity` bytes from the start of the file at `path` into `out`. *complete
// tells whether the end of the file was reached within them.
bool ReadFilePrefix(const char* path, char* out, size_t capacity, size_t* size, bool* complete) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  size_t filled = 0;
  bool ok = true;
  *complete = false;
  while (filled < capacity) {
    const ssize_t got = read(fd, out + filled, capacity - filled);
    if (got < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    if (got == 0) {
      *complete = true;
      break;
    }
    filled += static_cast<size_t>(got);
  }
  close(fd);
  *size = filled;
  return ok;
}

}  // namespace

struct OsProcessorKey {
  bool hasCpuinfo;
  size_t cpuinfoSize;
  bool hasBaseClock;
  uint32_t baseClockMhz;
  char cpuinfo[kCpuinfoBytes];
};

bool OsProbeCpuid() noexcept {
  // Cpuid executes only after CpuidAvailable's check of the ID flag; where the instruction is
  // missing it reports failure instead of faulting.
  CpuidRegs regs;
  return Cpuid(0, 0, &regs);
}

uint32_t OsLogicalProcessorCount() noexcept {
  const long count = sysconf(_SC_NPROCESSORS_ONLN);
  if (count < 1) return 1;
  if (static_cast<uint64_t>(count) > UINT32_MAX) return UINT32_MAX;
  return static_cast<uint32_t>(count);
}

OsProcessorKey* OsOpenProcessorKey() noexcept {
  auto* key = base::New<OsProcessorKey>();
  if (!key) return nullptr;

  size_t size = 0;
  bool complete = false;
  key->hasCpuinfo = ReadFilePrefix(kCpuinfoPath, key->cpuinfo, kCpuinfoBytes, &size, &complete);
  if (key->hasCpuinfo && !complete) {
    // Cut a partly read last line, whose value would be truncated.
    while (size > 0 && key->cpuinfo[size - 1] != '\n') --size;
  }
  key->cpuinfoSize = key->hasCpuinfo ? size : 0;

  char frequency[kFrequencyBytes];
  key->hasBaseClock =
      ReadFilePrefix(kBaseFrequencyPath, frequency, sizeof frequency, &size, &complete) &&
      complete && ParseKilohertzAsMhz(std::string_view(frequency, size), &key->baseClockMhz);

  if (!key->hasCpuinfo && !key->hasBaseClock) {
    base::Delete(key);
    return nullptr;
  }
  return key;
}

void OsCloseProcessorKey(OsProcessorKey* key) noexcept {
  base::Delete(key);
}

bool OsQueryClockMhz(const OsProcessorKey* key, uint32_t* mhz) noexcept {
  if (key->hasBaseClock) {
    *mhz = key->baseClockMhz;
    return true;
  }
  std::string_view value;
  return FindCpuinfoValue(std::string_view(key->cpuinfo, key->cpuinfoSize), "cpu MHz", &value) &&
         ParseMhz(value, mhz);
}

size_t OsQueryName(const OsProcessorKey* key, char16_t* out, size_t capacity) noexcept {
  std::string_view value;
  if (!FindCpuinfoValue(std::string_view(key->cpuinfo, key->cpuinfoSize), "model name", &value)) {
    return 0;
  }
  return Utf8ToUtf16(value, out, capacity);
}

}  // namespace vellum::platform

#endif  // defined(__linux__)
