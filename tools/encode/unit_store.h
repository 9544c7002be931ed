// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// The encoded pictures of one stream, kept until the file is written: in
// memory up to a bound, then in an anonymous temporary file, so an
// animation's length costs disk rather than memory.
#ifndef VELLUM_TOOLS_ENCODE_UNIT_STORE_H_
#define VELLUM_TOOLS_ENCODE_UNIT_STORE_H_

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

namespace vellum::tools {

class UnitStore {
 public:
  explicit UnitStore(size_t memory_bound) : memory_bound_(memory_bound) {}
  ~UnitStore();
  UnitStore(const UnitStore&) = delete;
  UnitStore& operator=(const UnitStore&) = delete;

  // Appends one unit; fails when the temporary file cannot be made or written.
  [[nodiscard]] bool Add(std::span<const uint8_t> unit, std::string* why);

  size_t Count() const { return sizes_.size(); }
  uint32_t Size(size_t k) const { return sizes_[k]; }

  // Units in the order they were added, each once: Rewind, then Next for
  // unit 0, 1, ... into *unit.
  [[nodiscard]] bool Rewind(std::string* why);
  [[nodiscard]] bool Next(std::vector<uint8_t>* unit, std::string* why);

 private:
  size_t memory_bound_;
  std::vector<uint32_t> sizes_;
  std::vector<uint8_t> memory_;  // every unit while no file is used
  std::FILE* spill_ = nullptr;
  size_t next_ = 0;
  size_t read_offset_ = 0;  // into memory_
};

}  // namespace vellum::tools

#endif  // VELLUM_TOOLS_ENCODE_UNIT_STORE_H_
