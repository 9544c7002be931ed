// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Memory first; once the bound would be passed, everything moves to a
// tmpfile(), which the system removes when it is closed or the process ends.
#include "encode/unit_store.h"

#include <cerrno>
#include <cstring>

namespace vellum::tools {

namespace {

// Returns false in every case so that callers can return it directly; errno must still be that of
// the failed call.
bool FileError(const char* what, std::string* why) {
  *why = std::string("the temporary file of encoded pictures cannot be ") + what + ": " +
         std::strerror(errno);
  return false;
}

}  // namespace

UnitStore::~UnitStore() {
  if (spill_ != nullptr) {
    (void)std::fclose(spill_);
  }
}

bool UnitStore::Add(std::span<const uint8_t> unit, std::string* why) {
  // With a bound of 100 and 80 bytes held, a unit of 30 would make 110, so the 80 go to the file
  // first and the 30 follow. Once spill_ is set, no later unit goes to memory.
  if (spill_ == nullptr && memory_.size() + unit.size() > memory_bound_) {
    spill_ = std::tmpfile();
    if (spill_ == nullptr) {
      return FileError("made", why);
    }
    if (!memory_.empty() && std::fwrite(memory_.data(), 1, memory_.size(), spill_) != memory_.size()) {
      return FileError("written", why);
    }
    // Swapping with an empty vector releases the storage; clear() would keep its capacity.
    std::vector<uint8_t>().swap(memory_);
  }
  if (spill_ != nullptr) {
    if (!unit.empty() && std::fwrite(unit.data(), 1, unit.size(), spill_) != unit.size()) {
      return FileError("written", why);
    }
  } else {
    memory_.insert(memory_.end(), unit.begin(), unit.end());
  }
  // Recorded only after the bytes are stored, so a failed Add leaves Count unchanged.
  sizes_.push_back(static_cast<uint32_t>(unit.size()));
  return true;
}

bool UnitStore::Rewind(std::string* why) {
  next_ = 0;
  read_offset_ = 0;
  // C streams need a flush or a seek between writing and reading. The file has one position for
  // both, so finish adding before rewinding.
  if (spill_ != nullptr && (std::fflush(spill_) != 0 || std::fseek(spill_, 0, SEEK_SET) != 0)) {
    return FileError("read", why);
  }
  return true;
}

// Units lie end to end without separators, and sizes_ alone divides them: with sizes 5 and 3, the
// second is bytes 5 to 7.
bool UnitStore::Next(std::vector<uint8_t>* unit, std::string* why) {
  if (next_ >= sizes_.size()) {
    *why = "no more encoded pictures";
    return false;
  }
  size_t size = sizes_[next_++];
  if (spill_ == nullptr) {
    unit->assign(memory_.begin() + static_cast<ptrdiff_t>(read_offset_),
                 memory_.begin() + static_cast<ptrdiff_t>(read_offset_ + size));
    read_offset_ += size;
    return true;
  }
  unit->resize(size);
  if (size != 0 && std::fread(unit->data(), 1, size, spill_) != size) {
    return FileError("read", why);
  }
  return true;
}

}  // namespace vellum::tools
