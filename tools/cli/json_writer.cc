// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// JSON text building: separators, indentation and string escaping.
#include "cli/json_writer.h"

#include <cstdio>

namespace vellum::tools {

namespace {

// Length of the valid UTF-8 sequence at s[i], or 0 when it is not one
// (overlong forms, surrogates and values above U+10FFFF are not valid).
size_t Utf8Length(std::string_view s, size_t i) {
  // Reading through uint8_t matters because char may be signed, and 0xE0 and above would then
  // compare as negative numbers.
  auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  uint8_t b = byte(i);
  // Lead bytes 0xC0 and 0xC1 could only start overlong forms, so two-byte sequences begin at 0xC2.
  // Continuation bytes and ASCII give 0 too; Quoted calls this just for bytes from 0x80 up.
  size_t n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
  if (b >= 0xF5 || n == 0 || s.size() - i < n) {
    return 0;
  }
  for (size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) {
      return 0;
    }
  }
  uint8_t b1 = byte(i + 1);
  // The second byte carries the remaining range limits. E0 80 80, for example, passes the
  // continuation test above but would spell U+0000 in three bytes.
  if ((b == 0xE0 && b1 < 0xA0) || (b == 0xED && b1 >= 0xA0) || (b == 0xF0 && b1 < 0x90) ||
      (b == 0xF4 && b1 >= 0x90)) {
    return 0;
  }
  return n;
}

}  // namespace

void JsonWriter::Newline() {
  out_ += '\n';
  out_.append(2 * has_items_.size(), ' ');
}

// Runs before every key and value. A value right after its key only clears after_key_, since Key
// has already placed the comma and the line break; any other item inside a container gets both
// here.
void JsonWriter::BeforeValue() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (!has_items_.empty()) {
    if (has_items_.back()) {
      out_ += ',';
    }
    has_items_.back() = true;
    Newline();
  }
}

JsonWriter& JsonWriter::BeginObject() {
  BeforeValue();
  out_ += '{';
  has_items_.push_back(false);
  return *this;
}

// Needs an open container. The entry is popped before Newline so that the bracket lines up with
// the parent's level; a container without items closes on the same line, as {} or [].
JsonWriter& JsonWriter::Close(char bracket) {
  bool had = has_items_.back();
  has_items_.pop_back();
  if (had) {
    Newline();
  }
  out_ += bracket;
  return *this;
}

JsonWriter& JsonWriter::EndObject() {
  return Close('}');
}

JsonWriter& JsonWriter::BeginArray() {
  BeforeValue();
  out_ += '[';
  has_items_.push_back(false);
  return *this;
}

JsonWriter& JsonWriter::EndArray() {
  return Close(']');
}

JsonWriter& JsonWriter::Key(std::string_view key) {
  BeforeValue();
  Quoted(key);
  out_ += ": ";
  after_key_ = true;
  return *this;
}

JsonWriter& JsonWriter::String(std::string_view value) {
  BeforeValue();
  Quoted(value);
  return *this;
}

JsonWriter& JsonWriter::Int(int64_t value) {
  BeforeValue();
  out_ += std::to_string(value);
  return *this;
}

JsonWriter& JsonWriter::Bool(bool value) {
  BeforeValue();
  out_ += value ? "true" : "false";
  return *this;
}

// The row counts as one value of its parent and pushes no has_items_ entry, so its numbers stay on
// one line: 255, 0, 7 gives [255, 0, 7].
JsonWriter& JsonWriter::IntRow(const std::vector<int64_t>& values) {
  BeforeValue();
  out_ += '[';
  for (size_t i = 0; i < values.size(); ++i) {
    out_ += (i == 0 ? "" : ", ") + std::to_string(values[i]);
  }
  out_ += ']';
  return *this;
}

void JsonWriter::Quoted(std::string_view s) {
  out_ += '"';
  for (size_t i = 0; i < s.size();) {
    auto c = static_cast<uint8_t>(s[i]);
    if (c == '"' || c == '\\') {
      out_ += '\\';
      out_ += static_cast<char>(c);
    } else if (c == '\n') {
      out_ += "\\n";
    } else if (c < 0x20 || c == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out_ += buf;
    } else if (c >= 0x80) {
      size_t n = Utf8Length(s, i);
      if (n == 0) {
        // Only one byte is skipped, so reading resumes at the next possible lead byte: E2 82
        // followed by 'A' gives two replacements and then the A.
        out_ += "\\ufffd";
        ++i;
      } else {
        out_.append(s.substr(i, n));
        i += n;
      }
      continue;
    } else {
      out_ += static_cast<char>(c);
    }
    ++i;
  }
  out_ += '"';
}

}  // namespace vellum::tools
