/*
 * Tests FormatMsg, a printf-like formatter that takes a braced list of string or integer
 * arguments, and CountFormatSpecs. Arguments are consumed in order whatever the letter, so %s
 * prints an integer and %d a string. Letters may be upper case, %% gives one percent sign, and a
 * percent sign not followed by a specifier is copied as it is.
 */
#include <gtest/gtest.h>

#include <string>

#include "plugin/strings/format_msg.h"

namespace {

TEST(FormatMsg, StringsAndIntegers) {
  EXPECT_EQ(FormatMsg("a %s b %d c", {"x", 42}), "a x b 42 c");
  std::string owned = "owned";
  EXPECT_EQ(FormatMsg("%s/%s", {owned, std::string_view("view")}), "owned/view");
  EXPECT_EQ(FormatMsg("%d", {-7}), "-7");
  // A value beyond 32 bits keeps all its digits.
  EXPECT_EQ(FormatMsg("%d", {int64_t{5000000000}}), "5000000000");
  EXPECT_EQ(FormatMsg("%s", {12}), "12");
  EXPECT_EQ(FormatMsg("%d", {"text"}), "text");
}

TEST(FormatMsg, PercentAndOddSpecifiers) {
  EXPECT_EQ(FormatMsg("100%%", {}), "100%");
  EXPECT_EQ(FormatMsg("%% %s %%", {"a"}), "% a %");
  EXPECT_EQ(FormatMsg("50% off", {}), "50% off");  // not a specifier: copied
  EXPECT_EQ(FormatMsg("end %", {}), "end %");
  // A missing argument prints nothing and an extra one is dropped, so the count of specifiers need
  // not match the list.
  EXPECT_EQ(FormatMsg("%s and %s", {"one"}), "one and ");  // missing argument: nothing
  EXPECT_EQ(FormatMsg("%s", {"a", "b"}), "a");             // extra argument ignored
  EXPECT_EQ(FormatMsg("%S %D", {"up", 3}), "up 3");
}

TEST(FormatMsg, WidthAndPrecision) {
  EXPECT_EQ(FormatMsg("[%5d]", {42}), "[   42]");
  EXPECT_EQ(FormatMsg("[%-5d]", {42}), "[42   ]");
  EXPECT_EQ(FormatMsg("[%.4d]", {42}), "[0042]");
  EXPECT_EQ(FormatMsg("[%.4d]", {-42}), "[-0042]");
  EXPECT_EQ(FormatMsg("[%.2s]", {"abcdef"}), "[ab]");
  EXPECT_EQ(FormatMsg("[%6s]", {"ab"}), "[    ab]");
  EXPECT_EQ(FormatMsg("%x", {255}), "FF");
  // Hex digits are upper case and -1 prints as its 32-bit unsigned form, just as %u gives
  // 4294967295.
  EXPECT_EQ(FormatMsg("%.8x", {-1}), "FFFFFFFF");
  EXPECT_EQ(FormatMsg("%u", {-1}), "4294967295");
}

TEST(FormatMsg, CountSpecs) {
  EXPECT_EQ(CountFormatSpecs("%s and %d, 100%%"), 2);
  EXPECT_EQ(CountFormatSpecs("no specs"), 0);
  // A percent sign followed by a blank is no specifier and is not counted, and neither is %%.
  EXPECT_EQ(CountFormatSpecs("50% off"), 0);
}

}  // namespace
