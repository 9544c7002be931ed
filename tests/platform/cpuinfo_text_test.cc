// Copyright (c) 2026, the vellumDecoder developers. BSD 2-Clause licence.
// Tests of the /proc/cpuinfo and cpufreq text parsers on recorded and malformed text.
#include "platform/cpuinfo_text.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string_view>
#include <vector>

namespace vellum::platform {
namespace {

// Text in a heap block of exactly its size, so a read past the end trips AddressSanitizer.
class ExactText {
 public:
  // Copies only the viewed characters, so the terminating null of a literal does not follow them
  // in the block.
  explicit ExactText(std::string_view text) : bytes_(text.begin(), text.end()) {}
  // The view points into bytes_, so the ExactText must outlive it and every value a parser cuts
  // from it.
  std::string_view view() const { return std::string_view(bytes_.data(), bytes_.size()); }

 private:
  std::vector<char> bytes_;
};

// The first two processor blocks as an x86 kernel writes them (flags cut short).
constexpr std::string_view kTwoBlocks =
    "processor\t: 0\n"
    "vendor_id\t: GenuineIntel\n"
    "model\t\t: 60\n"
    "model name\t: Intel(R) Core(TM) i7-4770 CPU @ 3.40GHz\n"
    "cpu MHz\t\t: 3392.144\n"
    "flags\t\t: fpu vme de pse\n"
    "\n"
    "processor\t: 1\n"
    "model name\t: Second\n"
    "cpu MHz\t\t: 800.000\n"
    "\n";

// The value is compared only where found is true: the "" of a not-found row asserts nothing, while
// that of EmptyValue or ColonOnly is a real expectation.
struct FindCase {
  const char* label;
  std::string_view text;
  std::string_view key;
  bool found;
  std::string_view value;
};

// Test listings name the case, not the bytes of the record.
void PrintTo(const FindCase& c, std::ostream* os) { *os << c.label; }

class FindCpuinfoValueTest : public testing::TestWithParam<FindCase> {};

TEST_P(FindCpuinfoValueTest, FindsTheFirstBlocksValue) {
  const FindCase& c = GetParam();
  const ExactText text(c.text);
  // No row expects this text, so a parser that reports success without storing a value fails even
  // where the value is empty.
  std::string_view value = "untouched";
  ASSERT_EQ(FindCpuinfoValue(text.view(), c.key, &value), c.found);
  if (c.found) {
    EXPECT_EQ(value, c.value);
  }
}

// An empty line ends the first block only once a line with content has come before it:
// LeadingEmptyLines still finds X, but OnlyInSecondBlock must not reach Second.
const FindCase kFindCases[] = {
    {"ModelName", kTwoBlocks, "model name", true, "Intel(R) Core(TM) i7-4770 CPU @ 3.40GHz"},
    {"CpuMhz", kTwoBlocks, "cpu MHz", true, "3392.144"},
    {"KeyIsWholeName", kTwoBlocks, "model", true, "60"},
    {"KeyPrefixIsNoMatch", kTwoBlocks, "model nam", false, ""},
    {"OnlyInSecondBlock", "processor\t: 0\n\nprocessor\t: 1\nmodel name\t: Second\n", "model name",
     false, ""},
    {"LeadingEmptyLines", "\n \nmodel name\t: X\n", "model name", true, "X"},
    {"CarriageReturn", "model name\t: X\r\n", "model name", true, "X"},
    {"NoFinalLineEnd", "model name\t: X", "model name", true, "X"},
    {"LineWithoutColon", "garbage\nmodel name: Y\n", "model name", true, "Y"},
    {"EmptyValue", "model name\t:\n", "model name", true, ""},
    {"FirstLineWins", "model name: A\nmodel name: B\n", "model name", true, "A"},
    {"Missing", "processor\t: 0\n", "model name", false, ""},
    {"EmptyText", "", "model name", false, ""},
    {"ColonOnly", ":", "", true, ""},
};

// Labels become part of the test names, so each must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, FindCpuinfoValueTest, testing::ValuesIn(kFindCases),
                         [](const auto& info) { return std::string(info.param.label); });

struct NumberCase {
  std::string_view text;
  bool ok;
  uint32_t mhz;
};

// Since noexcept is part of the pointer type, only parsers declared noexcept can be passed.
void ExpectParse(bool (*parse)(std::string_view, uint32_t*) noexcept, const NumberCase& c) {
  SCOPED_TRACE(testing::Message() << "text \"" << c.text << "\"");
  const ExactText text(c.text);
  uint32_t mhz = 12345;
  ASSERT_EQ(parse(text.view(), &mhz), c.ok);
  // A failed parse must leave the output as it was, so the 0 in rejected rows is never compared.
  EXPECT_EQ(mhz, c.ok ? c.mhz : 12345u);
}

TEST(ParseKilohertzAsMhzTest, RoundsToNearestAndRejectsMalformedText) {
  // Halves round up: 2099500 gives 2100 and 2099499 gives 2099. 4294967295499 needs more than 32
  // bits but still rounds to the largest uint32_t; one kilohertz more would round to 4294967296
  // and must fail, not wrap to 0.
  const NumberCase cases[] = {
      {"3400000\n", true, 3400},
      {"2099999", true, 2100},
      {"2099500", true, 2100},
      {"2099499", true, 2099},
      {"499", true, 0},
      {"4294967295499\n", true, 4294967295u},
      {"4294967295500", false, 0},
      {"99999999999999999999999999", false, 0},
      {"", false, 0},
      {"\n", false, 0},
      {"-1", false, 0},
      {" 3400000", false, 0},
      {"3400000 kHz", false, 0},
  };
  for (const NumberCase& c : cases) ExpectParse(ParseKilohertzAsMhz, c);
}

TEST(ParseMhzTest, RoundsByTheFirstFractionalDigitAndRejectsMalformedText) {
  // The digit after the point decides alone, so 2445.49999 stays 2445, and a long fraction must
  // not count as overflow. Rounding can itself overflow, as 4294967295.5 shows. A point needs
  // digits on both sides.
  const NumberCase cases[] = {
      {"2445.406", true, 2445},
      {"2445.5", true, 2446},
      {"2445.49999", true, 2445},
      {"3392", true, 3392},
      {"800.000\n", true, 800},
      {"0.000", true, 0},
      {"4294967295.4", true, 4294967295u},
      {"4294967295.5", false, 0},
      {"1.99999999999999999999999999999999", true, 2},
      {"3392.", false, 0},
      {".5", false, 0},
      {"", false, 0},
      {"12a", false, 0},
      {"1.2.3", false, 0},
  };
  for (const NumberCase& c : cases) ExpectParse(ParseMhz, c);
}

}  // namespace
}  // namespace vellum::platform
