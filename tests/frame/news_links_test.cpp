// Reading news: and nntp: links: what each link asks for, and that bad links
// (other schemes, malformed names, ports that are no numbers, empty or
// over-long parts, percent-encoded text) give nothing rather than a folder,
// a request key or a server made from them.
#include "plugin/frame/news_links.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane {
namespace {

TEST(NewsLinkParse, EachKindOfLink) {
  struct Case {
    const char* link;
    TLinkAction action;
    const char* text;
  };
  const Case cases[] = {
      {"news:orvane.test.a", TLinkAction::kTargets, "orvane.test.a"},
      {"  NEWS:orvane.test.a  ", TLinkAction::kTargets, "orvane.test.a"},
      {"News: a.b/12", TLinkAction::kTargets, "a.b/12"},
      {"news:<id@host>", TLinkAction::kTargets, "<id@host>"},
      {"news://127.0.0.1:8119/orvane.test.b", TLinkAction::kServer, "127.0.0.1:8119/orvane.test.b"},
      {"nntp://h/a.b", TLinkAction::kServer, "h/a.b"},
      {"NNTP://h", TLinkAction::kServer, "h"},
      {"news:///Orvane_SwitchToOnline", TLinkAction::kSwitchOnline, ""},
      {"news:///orvane_switchtooffline", TLinkAction::kSwitchOffline, ""},
      // Dropped.
      {"nntp:a.b", TLinkAction::kNone, ""},
      {"news:///a.b", TLinkAction::kNone, ""},
      {"news://", TLinkAction::kNone, ""},
      {"http://h/a.b", TLinkAction::kNone, ""},
      {"", TLinkAction::kNone, ""},
      {"news", TLinkAction::kNone, ""},
  };
  for (const Case& c : cases) {
    const TNewsLink link = ParseNewsLink(c.link);
    EXPECT_EQ(link.action, c.action) << c.link;
    if (c.action == TLinkAction::kTargets || c.action == TLinkAction::kServer) {
      EXPECT_EQ(link.text, c.text) << c.link;
    }
  }
}

TEST(NewsLinkParse, TargetsKeepOnlyWellFormedParts) {
  using T = TNewsTarget;
  struct Case {
    const char* text;
    std::vector<TNewsTarget> targets;
  };
  const Case cases[] = {
      {"a.b", {T{"a.b", ""}}},
      {"a.b/123", {T{"a.b", "123"}}},
      {"id@host", {T{"", "<id@host>"}}},
      {"<id@host>", {T{"", "<id@host>"}}},
      {"a.b/c.d/<x@y>", {T{"a.b", ""}, T{"c.d", ""}, T{"", "<x@y>"}}},
      {" a.b / 7 ", {T{"a.b", "7"}}},
      {"a.b//c", {T{"a.b", ""}, T{"c", ""}}},
      // An article number belongs to the newsgroup before it, alone it is nothing.
      {"123", {}},
      {"a.b/1/2", {T{"a.b", "1"}}},
      {"<x@y>/5", {T{"", "<x@y>"}}},
      // Empty targets, a "/" where a group is expected.
      {"", {}},
      {"/", {}},
      {"//", {}},
      // Malformed names never become folders or request keys.
      {"a%2Eb", {}},
      {"a b", {}},
      {".a", {}},
      {"a..b", {}},
      {"a.b.", {}},
      {"..\\..\\x", {}},
      {"a:b", {}},
      {"<@host>", {}},
      {"<id@>", {}},
      {"<i d@host>", {}},
      {"<a<b@host>", {}},
      {"a.b/99999999999", {T{"a.b", ""}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitNewsTargets(c.text), c.targets) << '"' << c.text << '"';
  }
}

TEST(NewsLinkParse, ServerAndPort) {
  struct Case {
    const char* text;
    bool valid;
    const char* key;
    const char* account;
    const char* targets;
  };
  const Case cases[] = {
      {"h", true, "h:119", "h", ""},
      {"127.0.0.1:8119/orvane.test.b", true, "127.0.0.1:8119", "127.0.0.1:8119", "orvane.test.b"},
      {"h:119/a/b", true, "h:119", "h:119", "a/b"},
      {"h:abc/a.b", false, "", "", ""},
      {"h:/a.b", false, "", "", ""},
      {"h:0", false, "", "", ""},
      {"h:65536", false, "", "", ""},
      {"h:-1", false, "", "", ""},
      {":8119/a.b", false, "", "", ""},
      {"h%20x/a.b", false, "", "", ""},
      {"user@h/a.b", false, "", "", ""},
  };
  for (const Case& c : cases) {
    const TServerLink link = ParseServerLink(c.text);
    EXPECT_EQ(link.valid, c.valid) << c.text;
    if (!c.valid) continue;
    EXPECT_EQ(link.serverKey, c.key) << c.text;
    EXPECT_EQ(link.account, c.account) << c.text;
    EXPECT_EQ(link.targets, c.targets) << c.text;
  }
}

TEST(NewsLinkParse, OverLongNamesAreNoNewsgroups) {
  const std::string longest(80, 'a');
  EXPECT_EQ(SplitNewsTargets(longest), (std::vector<TNewsTarget>{{longest, ""}}));
  // The handler hands over what an atom holds: a link cut there names no
  // group that anybody meant.
  const std::string handed = ("news:" + std::string(300, 'a')).substr(0, kMaxHandedLinkLength);
  EXPECT_EQ(ParseNewsLink(handed).action, TLinkAction::kTargets);
  EXPECT_TRUE(SplitNewsTargets(ParseNewsLink(handed).text).empty());
  EXPECT_TRUE(SplitNewsTargets(longest + "a").empty());
}

}  // namespace
}  // namespace orvane
