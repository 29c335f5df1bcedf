// The group book's model: the tree levels built from a sorted list, the hide
// filter, the list of a node, the search, the working lists, the apply plan
// and the article-count replies.
#include "plugin/groups/group_book_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane::groups {
namespace {

// Loads only server names, with no working names merged in.
TGroupList List(std::vector<std::string> names) {
  TGroupList list;
  list.Load(std::move(names));
  return list;
}

// "text:data:expandable" for each node, so a whole level compares at once.
std::vector<std::string> Describe(const std::vector<TTreeNode>& nodes) {
  std::vector<std::string> out;
  for (const TTreeNode& n : nodes) {
    // Only expandable nodes get ":+", so "misc:9" is a plain group node with no children.
    out.push_back(n.text + ":" + std::to_string(n.data) + (n.expandable ? ":+" : ""));
  }
  return out;
}

// Indexes are positions in the loaded list, where index 0 holds an empty entry and the first real
// name is at 1.
std::vector<std::string> Names(const TGroupList& list, const std::vector<int>& indexes) {
  std::vector<std::string> out;
  for (int i : indexes) out.push_back(list.At(static_cast<std::size_t>(i)));
  return out;
}

// The list is unsorted and mixes case ("Comp.Archives"). It also has "compression.misc", which
// shares the letters "comp" without a dot, so the tests show that levels split only at dots.
const std::vector<std::string> kServer = {
    "comp.lang.c",           "alt.test",       "comp.os", "comp.lang",    "compression.misc",
    "comp.lang.c.moderated", "comp.lang.java", "misc",    "Comp.Archives"};

// Load trims names and drops blank, whitespace-only and inner-blank names, the 300-character name
// and duplicates that differ only in case ("B.TWO"). It merges in the second list ("c.new", with
// "b.two" already present). Names() keeps an empty entry at index 0, so Count() is 3 for four
// entries, and Find gives 1-based positions or -1.
TEST(GroupBookModel, LoadSortsDropsBlanksDuplicatesAndOverlongNames) {
  TGroupList list;
  list.Load({"b.two", "", "  a.one  ", "B.TWO", "with blank", std::string(300, 'x'), "a.one", "\t"},
            {"c.new", "b.two"});
  EXPECT_EQ(list.Names(), (std::vector<std::string>{"", "a.one", "b.two", "c.new"}));
  EXPECT_EQ(list.Count(), 3u);
  EXPECT_EQ(list.Find("A.ONE"), 1);
  EXPECT_EQ(list.Find("zzz"), -1);
  EXPECT_FALSE(list.Contains(""));
  EXPECT_TRUE(list.Remove("b.two"));
  EXPECT_FALSE(list.Remove("b.two"));
  // After "b.two" is removed, "c.new" moves down from 3 to 2.
  EXPECT_EQ(list.Find("c.new"), 2);
}

TEST(GroupBookModel, TreeLevelsShowEachPrefixOnce) {
  const TGroupList list = List(kServer);
  // alt.test, Comp.Archives, comp.lang, comp.lang.c, comp.lang.c.moderated,
  // comp.lang.java, comp.os, compression.misc, misc
  ASSERT_EQ(list.At(1), "alt.test");
  const THideFilter none;
  // A category's data is minus the index of its first group: alt.test 1 gives -1, Comp.Archives 2
  // gives -2 and compression.misc 8 gives -8. "Comp" and "comp" are one node named with the first
  // spelling in sorted order. A dotless name ("misc") is a group node with its own index, 9.
  EXPECT_EQ(Describe(TreeChildren(list, "", 0, none)),
            (std::vector<std::string>{"alt:-1:+", "Comp:-2:+", "compression:-8:+", "misc:9"}));
  // A category node starts at the first group below it; a group that is also
  // the prefix of deeper groups is one expandable group node.
  EXPECT_EQ(Describe(TreeChildren(list, "Comp", -2, none)),
            (std::vector<std::string>{"Comp.Archives:2", "comp.lang:3:+", "comp.os:7"}));
  // A group node passes its own index. comp.lang.c (4) is expandable because comp.lang.c.moderated
  // (5) lies below it.
  EXPECT_EQ(Describe(TreeChildren(list, "comp.lang", 3, none)),
            (std::vector<std::string>{"comp.lang.c:4:+", "comp.lang.java:6"}));
  EXPECT_EQ(Describe(TreeChildren(list, "comp.lang.c", 4, none)),
            (std::vector<std::string>{"comp.lang.c.moderated:5"}));
  // A group with nothing below it yields no children.
  EXPECT_TRUE(TreeChildren(list, "misc", 9, none).empty());
}

// The hide text is a comma list of prefixes with blanks trimmed, so " alt , misc ," is alt and
// misc. Exclude drops the matching top-level entries and restrict keeps only them. An empty list
// in restrict mode therefore shows nothing.
TEST(GroupBookModel, HideFilterModes) {
  const TGroupList list = List(kServer);
  struct Case {
    const char* hide;
    int mode;
    std::vector<std::string> top;
  } cases[] = {
      {"", THideFilter::kExclude, {"alt", "Comp", "compression", "misc"}},
      {"", THideFilter::kRestrict, {}},
      {" alt , misc ,", THideFilter::kExclude, {"Comp", "compression"}},
      // Case-sensitive prefixes: "comp" keeps compression but not "Comp".
      {"comp", THideFilter::kRestrict, {"compression"}},
      {"Comp,comp", THideFilter::kRestrict, {"Comp", "compression"}},
      // A deeper category hides the top level above it in restrict mode.
      {"comp.lang", THideFilter::kRestrict, {}},
  };
  for (const Case& c : cases) {
    const THideFilter filter = THideFilter::Parse(c.hide, c.mode);
    std::vector<std::string> top;
    for (const TTreeNode& n : TreeChildren(list, "", 0, filter)) top.push_back(n.text);
    EXPECT_EQ(top, c.top) << "hide \"" << c.hide << "\" mode " << c.mode;
  }
}

// Only groups are listed, not categories, one level below. At the root, misc is the only dotless
// group. For the Comp category, comp.lang.c is deeper and left out. For a group node, the group
// itself comes first.
TEST(GroupBookModel, NodeListShowsOneLevelBelowAndTheGroupItself) {
  const TGroupList list = List(kServer);
  EXPECT_EQ(Names(list, ListChildren(list, "", 0)), (std::vector<std::string>{"misc"}));
  EXPECT_EQ(Names(list, ListChildren(list, "Comp", -2)),
            (std::vector<std::string>{"Comp.Archives", "comp.lang", "comp.os"}));
  EXPECT_EQ(Names(list, ListChildren(list, "comp.lang", 3)),
            (std::vector<std::string>{"comp.lang", "comp.lang.c", "comp.lang.java"}));
}

// Words split at blanks, and each word must appear somewhere in the name, ignoring case.
// Blank-only text gives no words and no matches.
TEST(GroupBookModel, SearchNeedsEveryWordInAnyOrderAndCase) {
  const TGroupList list = List(kServer);
  struct Case {
    const char* text;
    std::vector<std::string> found;
  } cases[] = {
      {"comp lang", {"comp.lang", "comp.lang.c", "comp.lang.c.moderated", "comp.lang.java"}},
      {"  LANG   Comp ", {"comp.lang", "comp.lang.c", "comp.lang.c.moderated", "comp.lang.java"}},
      {"archives", {"Comp.Archives"}},
      {"comp os", {"comp.os"}},
      {"nothing", {}},
      {"   ", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Names(list, SearchGroups(list, SplitSearchWords(c.text))), c.found) << c.text;
  }
  std::string many;
  // 25 words are cut to kMaxSearchWords.
  for (int i = 0; i < 25; ++i) many += "w" + std::to_string(i) + " ";
  EXPECT_EQ(SplitSearchWords(many).size(), kMaxSearchWords);
  // A search stopped after the first match keeps what it found.
  EXPECT_EQ(SearchGroups(list, SplitSearchWords("comp"), [] { return false; }).size(), 1u);
}

// With true, each name must be in the server list. Names unknown or already held are skipped, and
// the return value lists what was really added, in input order. The added names go before the
// existing "misc". With false, no such check is made. Remove counts only the names it found ("zzz"
// is not counted).
TEST(GroupBookModel, WorkingListAddsOnlyKnownNewNames) {
  const TGroupList list = List(kServer);
  TWorkingList subs;
  subs.Assign({"misc"});
  EXPECT_EQ(subs.Add({"comp.os", "not.there", "misc", "comp.os", "alt.test"}, list, true),
            (std::vector<std::string>{"comp.os", "alt.test"}));
  EXPECT_EQ(subs.Names(), (std::vector<std::string>{"comp.os", "alt.test", "misc"}));
  EXPECT_EQ(subs.Remove({"misc", "zzz"}), 1u);
  TWorkingList article;
  article.Add({"misc", "comp.os"}, list, false);
  EXPECT_EQ(article.Names(), (std::vector<std::string>{"misc", "comp.os"}));
}

TEST(GroupBookModel, ApplyPlanSplitsRemovedAndAdded) {
  // removed is the old names absent from the new list, and added is the new names absent from the
  // old one, each in input order.
  const TApplyPlan plan = PlanApply({"a.one", "b.two", "c.three"}, {"d.four", "b.two"});
  EXPECT_EQ(plan.removed, (std::vector<std::string>{"a.one", "c.three"}));
  EXPECT_EQ(plan.added, (std::vector<std::string>{"d.four"}));
}

// The text is "group<TAB>reply". With no tab, or an empty group, there is no result. Only a 211
// reply with count, first and last is complete. A reply with no leading number gives code 0.
TEST(GroupBookModel, CountReplies) {
  struct Case {
    const char* text;
    bool parsed;
    bool complete;
    int code;
    long long count, first, last;
  } cases[] = {
      {"comp.os\t211 42 3 44 comp.os", true, true, 211, 42, 3, 44},
      {"comp.os\t411 no such group", true, false, 411, 0, 0, 0},
      {"comp.os\t", true, false, 0, 0, 0, 0},
      {"comp.os\terr", true, false, 0, 0, 0, 0},
      {"no tab here", false, false, 0, 0, 0, 0},
      {"\t211 1 1 1 x", false, false, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const auto reply = ParseGroupCountReply(c.text);
    ASSERT_EQ(reply.has_value(), c.parsed) << c.text;
    if (!reply) continue;
    EXPECT_EQ(reply->group, "comp.os");
    EXPECT_EQ(reply->complete, c.complete) << c.text;
    EXPECT_EQ(reply->code, c.code) << c.text;
    if (c.complete) {
      EXPECT_EQ(reply->count, c.count);
      EXPECT_EQ(reply->first, c.first);
      EXPECT_EQ(reply->last, c.last);
    }
  }
}

TEST(GroupBookModel, EnteredGroupsSplitAtBlanksTabsAndCommas) {
  // Blanks, tabs and commas all separate, and empty pieces from doubled or trailing separators are
  // dropped.
  EXPECT_EQ(SplitEnteredGroups(" a.b,,c.d\te.f ,"),
            (std::vector<std::string>{"a.b", "c.d", "e.f"}));
}

}  // namespace
}  // namespace orvane::groups
