// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Tests of the JSON emitter: layout, escaping and bytes that are not UTF-8.
#include "cli/json_writer.h"

#include <gtest/gtest.h>

namespace vellum::tools {
namespace {

// Drives a JsonWriter through chained calls and compares its whole text with a literal, so
// indentation, commas and line breaks all count. The second test gives each string to a fresh
// writer and checks the quoted result byte for byte.
TEST(JsonWriter, NestsObjectsAndArraysWithCommas) {
  JsonWriter j;
  j.BeginObject();
  j.Key("a").Int(-1);
  j.Key("b").BeginArray().Bool(true).BeginObject().EndObject().BeginArray().EndArray().EndArray();
  j.Key("c").IntRow({1, 2, 3});
  j.EndObject();
  EXPECT_EQ(j.text(),
            "{\n"
            "  \"a\": -1,\n"
            "  \"b\": [\n"
            "    true,\n"
            "    {},\n"
            "    []\n"
            "  ],\n"
            "  \"c\": [1, 2, 3]\n"
            "}");
}

TEST(JsonWriter, EscapesStrings) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"plain", "\"plain\""},
      {"q\"b\\", "\"q\\\"b\\\\\""},
      {"tab\tnl\n", "\"tab\\u0009nl\\n\""},
      {std::string("nul\0x", 5), "\"nul\\u0000x\""},
      {"\x7f", "\"\\u007f\""},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
       "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\""},
      {"bad \xff", "\"bad \\ufffd\""},
      {"cut \xe2\x82", "\"cut \\ufffd\\ufffd\""},
      {"overlong \xc0\xaf", "\"overlong \\ufffd\\ufffd\""},
      {"surrogate \xed\xa0\x80", "\"surrogate \\ufffd\\ufffd\\ufffd\""},
      {"above U+10FFFF \xf4\x90\x80\x80", "\"above U+10FFFF \\ufffd\\ufffd\\ufffd\\ufffd\""},
  };
  for (const Case& c : cases) {
    JsonWriter j;
    j.String(c.in);
    EXPECT_EQ(j.text(), c.out);
  }
}

}  // namespace
}  // namespace vellum::tools
