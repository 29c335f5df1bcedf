// The plug-in's text helpers: the one trimming rule every subsystem relies
// on, line splitting, numbers and replacing.
#include "plugin/strings/text_util.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace orvane::strings {
namespace {

using namespace std::string_view_literals;

TEST(TextUtilTest, TrimDropsEveryByteUpToTheBlankAndKeepsHighBytes) {
  struct Case {
    std::string_view text;
    std::string_view trimmed;
    std::string_view trimmedRight;
  };
  const Case cases[] = {
      {"", "", ""},
      {" \t\r\n", "", ""},
      {"\x01 a b \x1f", "a b", "\x01 a b"},
      {"\0x\0"sv, "x", "\0x"sv},
      // Bytes from 0x80 up are text (a signed char would read them as blanks).
      {"\xA0\xE9t\xE9\xA0", "\xA0\xE9t\xE9\xA0", "\xA0\xE9t\xE9\xA0"},
      {"\x7F", "\x7F", "\x7F"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Trim(c.text), c.trimmed);
    EXPECT_EQ(TrimRight(c.text), c.trimmedRight);
  }
}

TEST(TextUtilTest, ToIntReadsWholeDecimalNumbersOnly) {
  EXPECT_EQ(ToInt(" +12 "), 12);
  EXPECT_EQ(ToInt("-5"), -5);
  EXPECT_EQ(ToInt("1 2", -1), -1);
  EXPECT_EQ(ToInt("0x10", -1), -1);
  EXPECT_EQ(ToInt("", 7), 7);
  EXPECT_EQ(ToInt("99999999999999999999", -1), -1);
}

TEST(TextUtilTest, SplitLinesAtEveryLineEnd) {
  using Lines = std::vector<std::string>;
  EXPECT_EQ(SplitLines("a\r\nb\rc\nd"), (Lines{"a", "b", "c", "d"}));
  EXPECT_EQ(SplitLines("a\r\n"), (Lines{"a"}));
  EXPECT_EQ(SplitLines("\n\r\n"), (Lines{"", ""}));
  EXPECT_EQ(SplitLines(""), Lines{});
  EXPECT_EQ(JoinCrLf({"a", ""}), "a\r\n\r\n");
}

TEST(TextUtilTest, ReplaceAllScansOnceAndCaseRulesAreAscii) {
  EXPECT_EQ(ReplaceAll("aaa", "aa", "a"), "aa");
  EXPECT_EQ(ReplaceAll("a><b><c", "><", "> <"), "a> <b> <c");
  EXPECT_EQ(ReplaceAll("x", "", "y"), "x");
  EXPECT_TRUE(ContainsNoCase("X-Mailer: ORVANE 2", "orvane"));
  EXPECT_TRUE(StartsWithNoCase("Message-ID: <a>", "message-id:"));
  EXPECT_FALSE(EqualsNoCase("\xC9t\xE9", "\xE9t\xE9"));  // no case rule beyond ASCII
  EXPECT_EQ(Lower("AbC\xC9"), "abc\xC9");
}

}  // namespace
}  // namespace orvane::strings
