// The group file: its order, its form on disk, the removal of one group, and
// the search over a sorted list.
#include "plugin/settings/group_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "plugin/groups/find_group_index.h"
#include "tests/groups/groups_test_support.h"

namespace orvane::groups {
namespace {

using test::ReadFileText;
using test::TPluginFolder;
using test::WriteFileText;

TEST(GroupOrderTest, NamesDifferingOnlyInCaseSortNextToEachOther) {
  std::vector<std::string> names = {"comp.Lang.c", "alt.b",     "Comp.lang.c", "COMP.X",
                                    "alt.B",       "comp.lang", "Alt.a",       "comp.lang.c++"};
  SortGroupNames(names);
  EXPECT_EQ(names, (std::vector<std::string>{"Alt.a", "alt.b", "alt.B", "comp.lang", "comp.Lang.c",
                                             "Comp.lang.c", "comp.lang.c++", "COMP.X"}));
  for (std::size_t i = 1; i < names.size(); ++i) {
    EXPECT_LE(CompareGroupNames(names[i - 1], names[i]), 0) << names[i - 1] << " / " << names[i];
  }
  EXPECT_EQ(CompareGroupNames("Comp.Lang", "comp.lang"), 0);
}

TEST(GroupFileTest, WrittenWithCrLfAndReadWithAnyLineEnd) {
  TPluginFolder folder;
  // The path is the folder, then host and port run together, then ".group".
  const std::string path = GroupFilePath(folder.Path(), "news.example", 119);
  EXPECT_EQ(path, folder.Path() + "news.example119.group");

  ASSERT_TRUE(SaveGroupFile(path, {"b.x", "a.y"}).ok());
  EXPECT_EQ(ReadFileText(path), "b.x\r\na.y\r\n");

  // CRLF, LF and CR endings are mixed here. The empty line is dropped, and the last line, with no
  // ending, is kept.
  WriteFileText(path, "one\r\ntwo\nthree\rfour\r\n\r\nfive");
  std::vector<std::string> names;
  ASSERT_TRUE(LoadGroupFile(path, names).ok());
  EXPECT_EQ(names, (std::vector<std::string>{"one", "two", "three", "four", "five"}));

  // A missing file fails and leaves names empty, clearing what the earlier load put there.
  EXPECT_FALSE(LoadGroupFile(folder.Path() + "missing.group", names).ok());
  EXPECT_TRUE(names.empty());
}

TEST(GroupFileTest, SortingAFileKeepsItWhenItCannotBeWritten) {
  TPluginFolder folder;
  const std::string path = folder.Path() + "h119.group";
  WriteFileText(path, "b.x\nA.y\na.x\n");
  ASSERT_TRUE(SortGroupFile(path).ok());
  // The sort rewrites the file with CRLF, keeping a.x before A.y as in the input.
  EXPECT_EQ(ReadFileText(path), "a.x\r\nA.y\r\nb.x\r\n");

  EXPECT_FALSE(SortGroupFile(folder.Path() + "missing.group").ok());
  // A failed sort does not create the file.
  EXPECT_FALSE(std::filesystem::exists(folder.Path() + "missing.group"));
}

TEST(GroupFileTest, RemovesTheFirstExactlyEqualLineOnly) {
  TPluginFolder folder;
  const std::string path = folder.Path() + "h119.group";
  WriteFileText(path, "a.b\r\nG\r\ng\r\ng.h\r\ng\r\n");
  // The match is case-sensitive, so "G" stays. Only the first "g" goes, and the later "g" and
  // "g.h" stay. The result is false when nothing was removed or the file is missing.
  EXPECT_TRUE(RemoveGroupFromFile(path, "g"));
  EXPECT_EQ(ReadFileText(path), "a.b\r\nG\r\ng.h\r\ng\r\n");

  EXPECT_FALSE(RemoveGroupFromFile(path, "x.y"));
  EXPECT_EQ(ReadFileText(path), "a.b\r\nG\r\ng.h\r\ng\r\n");
  EXPECT_FALSE(RemoveGroupFromFile(folder.Path() + "missing.group", "g"));
}

// Every name of sorted lists of many sizes is found at its own index, and
// names that are absent (before, between and after the entries) are not.
TEST(FindGroupIndexTest, FindsEveryNameOfSortedListsOfAnySize) {
  // Sizes 0 to 1100, plus each power of two from 2^11 to 2^16 give or take 2, plus 40000, so that
  // the search meets every way of halving a range.
  std::vector<int> sizes;
  for (int n = 0; n <= 1100; ++n) sizes.push_back(n);
  for (int k = 11; k <= 16; ++k) {
    for (int d = -2; d <= 2; ++d) sizes.push_back((1 << k) + d);
  }
  sizes.push_back(40000);
  for (int n : sizes) {
    std::vector<std::string> list;
    list.reserve(static_cast<std::size_t>(n));
    // Even numbers, so that the odd ones fall between the entries.
    for (int k = 0; k < n; ++k) list.push_back("g." + std::to_string(1000000 + 2 * k));
    for (int k = 0; k < n; ++k) {
      ASSERT_EQ(FindGroupIndex(list, list[static_cast<std::size_t>(k)]), k) << "size " << n;
    }
    // Starting k at -1 also tries 999999. All the odd values are absent and must give -1.
    for (int k = -1; k < n; ++k) {
      ASSERT_EQ(FindGroupIndex(list, "g." + std::to_string(1000000 + 2 * k + 1)), -1)
          << "size " << n;
    }
  }
}

TEST(FindGroupIndexTest, ComparesLikeTheSort) {
  // The empty first entry matches the group list's layout. A lookup in any case returns the index
  // of the stored spelling. The bare prefix "alt" matches nothing, and an empty list gives -1.
  std::vector<std::string> list = {"", "Alt.a", "alt.b", "comp.Lang.c", "COMP.X"};
  EXPECT_EQ(FindGroupIndex(list, "comp.lang.c"), 3);
  EXPECT_EQ(FindGroupIndex(list, "ALT.A"), 1);
  EXPECT_EQ(FindGroupIndex(list, "alt"), -1);
  EXPECT_EQ(FindGroupIndex({}, "alt.a"), -1);
}

}  // namespace
}  // namespace orvane::groups
