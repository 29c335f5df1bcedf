/*
 * Checks the read-list helpers against tables of a list, a number and the expected text. Adding a
 * number merges it into ascending items that do not overlap, and removing one splits the item that
 * holds it. Open-ended items like "10-" reach to kOpenEnd. A leading bracket part and a trailing
 * "/" suffix are carried through edits but never count as marks. Unreadable items are skipped
 * rather than making the parse fail.
 */
#include "plugin/gateway/read_ranges.h"

#include <gtest/gtest.h>

namespace orvane::gateway {
namespace {

// One edit: the list before, the number added or removed, and the list text expected afterwards.
struct EditCase {
  const char* list;
  long long n;
  const char* expected;
};

TEST(ReadRangesTest, AddKeepsTheListAscendingAndMerged) {
  // Example: adding 4 to "1-3,5" fills the gap, so both items join into "1-5". Adding 9 to "3,10-"
  // stretches the open end down to "9-".
  const EditCase cases[] = {
      {"1-3,5", 4, "1-5"},
      {"", 7, "7"},
      {"2", 1, "1-2"},
      {"1,3", 2, "1-3"},
      {"1-3,5", 9, "1-3,5,9"},
      {"5,9", 1, "1,5,9"},
      {"1-3", 2, "1-3"},
      {"4", 0, "4"},  // below 1: unchanged
      {"10-", 50, "10-"},
      {"3,10-", 9, "3,9-"},
      {"[1-5000]4901-5000", 4900, "[1-5000]4900-5000"},
      {"[1-10]3/50", 4, "[1-10]3-4/50"},  // bracket part and request suffix survive
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadListAdd(c.list, c.n), c.expected) << c.list << " + " << c.n;
  }
}

TEST(ReadRangesTest, RemoveSplitsTheItemHoldingTheNumber) {
  const EditCase cases[] = {
      {"1-5", 3, "1-2,4-5"}, {"1-2", 1, "2"},          {"4", 4, ""},
      {"1-5", 5, "1-4"},     {"1,3,5", 3, "1,5"},      {"1-3", 7, "1-3"},
      {"10-", 10, "11-"},    {"10-", 12, "10-11,13-"}, {"[1-9]2-4", 3, "2,4"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadListRemove(c.list, c.n), c.expected) << c.list << " - " << c.n;
  }
}

TEST(ReadRangesTest, ContainsFirstFreeAndLowest) {
  EXPECT_TRUE(ReadListContains("10-", 10));
  EXPECT_TRUE(ReadListContains("10-", 9000000000LL));
  EXPECT_FALSE(ReadListContains("10-", 9));
  EXPECT_TRUE(ReadListContains("[1-5000]1-3,7", 7));
  EXPECT_FALSE(ReadListContains("[1-5000]1-3,7", 4000));  // the bracket part is no mark
  EXPECT_FALSE(ReadListContains("x,1-", 0));

  EXPECT_EQ(ReadListFirstFree("", 5), 5);
  // 1-3 and 4-6 touch, so the first number at or above 2 that no item holds is 7.
  EXPECT_EQ(ReadListFirstFree("1-3,4-6,9", 2), 7);
  EXPECT_EQ(ReadListFirstFree("1-6,8-", 7), 7);
  EXPECT_EQ(ReadListFirstFree("5-", 7), ReadRanges::kOpenEnd);

  EXPECT_EQ(ReadListLowest("123", 9), 123);
  EXPECT_EQ(ReadListLowest("100-200,300", 9), 100);
  EXPECT_EQ(ReadListLowest("[1-5000]4901-5000", 9), 4901);
  // An empty list gives back the fallback argument.
  EXPECT_EQ(ReadListLowest("", 9), 9);
}

TEST(ReadRangesTest, GarbageItemsAreIgnoredNotFatal) {
  EXPECT_EQ(ReadRanges::Parse("abc,5,,7-3,-2, 9 - 11 ").ToString(), "5,9-11");
  EXPECT_EQ(ReadRanges::Parse("8,1-3,2-5").ToString(), "1-5,8");  // unordered, overlapping
}

TEST(ReadRangesTest, SplitKeepsEveryPart) {
  ReadListParts p = SplitReadList("[1-5000]4901-5000/50");
  EXPECT_EQ(p.bracket, "[1-5000]");
  EXPECT_EQ(p.items, "4901-5000");
  EXPECT_EQ(p.suffix, "/50");
}

}  // namespace
}  // namespace orvane::gateway
