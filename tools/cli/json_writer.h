// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// A small JSON emitter for the tool's machine-readable output.
#ifndef VELLUM_TOOLS_CLI_JSON_WRITER_H_
#define VELLUM_TOOLS_CLI_JSON_WRITER_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vellum::tools {

// Builds one JSON text, indented by two spaces per level. Keys are given
// before values inside objects; commas and indentation are placed by the
// writer. Strings are escaped; bytes that are not valid UTF-8 become U+FFFD,
// so file names of any bytes give valid JSON.
class JsonWriter {
 public:
  JsonWriter& BeginObject();
  JsonWriter& EndObject();
  JsonWriter& BeginArray();
  JsonWriter& EndArray();
  JsonWriter& Key(std::string_view key);
  JsonWriter& String(std::string_view value);
  JsonWriter& Int(int64_t value);
  JsonWriter& Bool(bool value);

  // Arrays of numbers that fit on one line, such as an RGB triple.
  JsonWriter& IntRow(const std::vector<int64_t>& values);

  const std::string& text() const { return out_; }

 private:
  void BeforeValue();
  JsonWriter& Close(char bracket);
  void Newline();
  void Quoted(std::string_view s);

  std::string out_;
  std::vector<bool> has_items_;  // one entry per open object or array
  bool after_key_ = false;
};

}  // namespace vellum::tools

#endif  // VELLUM_TOOLS_CLI_JSON_WRITER_H_
