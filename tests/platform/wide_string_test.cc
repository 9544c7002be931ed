// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Tests of the owned UTF-16 strings: copies, lengths, null and out-of-memory handling.
#include "platform/wide_string.h"

#include <gtest/gtest.h>

#include <string>

#include "base/allocation_failure.h"
#include "base/allocator.h"

namespace vellum::platform {
namespace {

TEST(WideStringTest, CopiesTextAndKeepsItsLength) {
  const std::u16string texts[] = {u"", u"Intel", std::u16string(127, u'x')};
  for (const std::u16string& text : texts) {
    char16_t* copy = AllocWideString(text.c_str());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(WideStringLength(copy), text.size());
    EXPECT_EQ(std::u16string(copy, text.size() + 1), text + u'\0');
    FreeWideString(copy);
  }
}

TEST(WideStringTest, NullAndOutOfMemoryGiveNull) {
  EXPECT_EQ(AllocWideString(nullptr), nullptr);
  EXPECT_EQ(WideStringLength(nullptr), 0u);
  FreeWideString(nullptr);

  base::FailAllocationAfter(0);
  char16_t* copy = AllocWideString(u"Intel");
  base::FailAllocationAfter(-1);
  EXPECT_EQ(copy, nullptr);
  FreeWideString(copy);
}

}  // namespace
}  // namespace vellum::platform
