/*
 * Tests the conversions between UTF-8 and Windows-1252 both ways. ASCII passes through unchanged,
 * accented letters and the punctuation placed at 0x80 to 0x9F become single bytes, and anything
 * unmappable or malformed turns into '?'.
 */
#include <gtest/gtest.h>

#include <string>

#include "plugin/strings/cp1252.h"

namespace {

TEST(Cp1252, AsciiUnchanged) {
  EXPECT_EQ(Utf8ToCp1252("Hello, world!\r\n"), "Hello, world!\r\n");
  EXPECT_EQ(Cp1252ToUtf8("Hello"), "Hello");
  EXPECT_EQ(Utf8ToCp1252(""), "");
}

TEST(Cp1252, LatinOneAndHighRange) {
  EXPECT_EQ(Utf8ToCp1252("é"), "\xE9");
  EXPECT_EQ(Utf8ToCp1252("àâçèêëîïôùûüÿ"), "\xE0\xE2\xE7\xE8\xEA\xEB\xEE\xEF\xF4\xF9\xFB\xFC\xFF");
  EXPECT_EQ(Utf8ToCp1252("ÉÀ"), "\xC9\xC0");
  EXPECT_EQ(Utf8ToCp1252("€"), "\x80");
  EXPECT_EQ(Utf8ToCp1252("œŒ"), "\x9C\x8C");
  EXPECT_EQ(Utf8ToCp1252("…"), "\x85");
  EXPECT_EQ(Utf8ToCp1252("’"), "\x92");
  EXPECT_EQ(Cp1252ToUtf8("\x80"), "€");
  EXPECT_EQ(Cp1252ToUtf8("\xE9t\xE9"), "été");
  EXPECT_EQ(Cp1252ToUtf8("\x9F"), "Ÿ");
}

TEST(Cp1252, UnrepresentableAndMalformed) {
  // Each unrepresentable character yields one '?', so two CJK characters give two.
  EXPECT_EQ(Utf8ToCp1252("日本"), "??");
  EXPECT_EQ(Utf8ToCp1252("a\xC3"), "a?");  // truncated sequence
  EXPECT_EQ(Utf8ToCp1252("\xC3"
                         "A"),
            "?A");                                   // bad continuation
  EXPECT_EQ(Utf8ToCp1252("\x80x"), "?x");            // stray continuation
  // An overlong two-byte form gives a '?' per byte, while a whole valid four-byte sequence gives a
  // single '?'.
  EXPECT_EQ(Utf8ToCp1252("\xC0\xAF"), "??");         // overlong
  EXPECT_EQ(Utf8ToCp1252("\xF0\x9F\x98\x80"), "?");  // outside the BMP, not in 1252
}

// All 256 byte values must come back unchanged after going to UTF-8 and back, so every byte needs
// a UTF-8 form that maps back to it.
TEST(Cp1252, EveryByteRoundTrips) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}

}  // namespace
