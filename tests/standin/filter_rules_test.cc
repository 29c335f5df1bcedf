/*
 * Checks FilterRules, which parses the filter definition text and matches a message's header
 * against the rules. Each rule sits between :Begin and :End, names its target folder on the !M
 * line, and lists @ conditions of the form header:value. Match returns the folder of the first
 * rule, in file order, whose conditions all hold. It returns nothing when no rule matches.
 */
#include "standin/filter_rules.h"

#include <gtest/gtest.h>

namespace standin {
namespace {

// Rules as the plug-in writes them, deeper newsgroup first, after a user rule
// and the file's own settings.
constexpr char kRules[] =
    "Version=1\r\nAutoSorting=1\r\nOnlyRead=0\r\nOnlyOneFolder=1\r\n"
    ":Begin \"\"\r\n!M:news.mb\\boss\\\r\n@0:From:boss@corp\tO\tI\r\n:End \"\"\r\n"
    ":Begin \"\"\r\n!M:news.mb\\fr\\comp\\lang\\\r\n"
    "@0:X-Orvane-Server:news.example:119\tO\tI\r\n@1:X-Orvane-To:fr.comp.lang\tO\tI\r\n"
    ":End \"\"\r\n"
    ":Begin \"\"\r\n!M:news.mb\\fr\\comp\\\r\n"
    "@0:X-Orvane-Server:news.example:119\tO\tI\r\n@1:X-Orvane-To:fr.comp\tO\tI\r\n"
    ":End \"\"\r\n"
    ":Begin \"\"\r\n!M:news.mb\\incomplete\\\r\n@0:Subject:x\tO\tI\r\n";

struct MatchCase {
  const char* name;
  const char* mail;
  const char* folder;  // null: no rule matches
};

TEST(FilterRulesTest, FirstRuleWhoseConditionsAllHoldWins) {
  FilterRules rules;
  rules.Parse(kRules);
  // Setting lines such as Version and AutoSorting are not rules, so three complete blocks remain.
  ASSERT_EQ(rules.rules().size(), 3u);  // the block without ":End" is no rule

  // fr.comp.lang also contains fr.comp, so only the file order puts the deeper group's rule first.
  // That order is why the first case lands in the deeper folder.
  const MatchCase cases[] = {
      {"deeper group", "X-Orvane-Server: news.example:119\r\nX-Orvane-To: fr.comp.lang\r\n\r\n",
       "news.mb\\fr\\comp\\lang\\"},
      {"case ignored", "x-orvane-server: NEWS.example:119\r\nX-ORVANE-TO: FR.COMP\r\n\r\n",
       "news.mb\\fr\\comp\\"},
      {"contains, not equals",
       "X-Orvane-Server: news.example:119\r\nX-Orvane-To: fr.comp, alt.test\r\n\r\n",
       "news.mb\\fr\\comp\\"},
      {"folded header", "X-Orvane-Server: news.example:119\r\nX-Orvane-To:\r\n fr.comp\r\n\r\n",
       "news.mb\\fr\\comp\\"},
      {"one condition missing", "X-Orvane-To: fr.comp\r\n\r\n", nullptr},
      {"other server", "X-Orvane-Server: other:119\r\nX-Orvane-To: fr.comp\r\n\r\n", nullptr},
      {"header only in body",
       "Subject: hi\r\n\r\nX-Orvane-Server: news.example:119\r\n"
       "X-Orvane-To: fr.comp\r\n",
       nullptr},
      {"user rule first", "From: The Boss <BOSS@corp>\r\nX-Orvane-To: fr.comp\r\n\r\n",
       "news.mb\\boss\\"},
      {"rule without end", "Subject: x\r\n\r\n", nullptr},
  };
  for (const MatchCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the header, up to the first empty line, is searched, and folded continuation lines
    // count as part of their header.
    std::optional<std::string> folder = rules.Match(c.mail);
    if (c.folder == nullptr) {
      // gtest evaluates the streamed message only when the check fails, so *folder is read only
      // when a value is present.
      EXPECT_FALSE(folder.has_value()) << *folder;
    } else {
      ASSERT_TRUE(folder.has_value());
      EXPECT_EQ(*folder, c.folder);
    }
  }
}

TEST(FilterRulesTest, RuleWithoutConditionsMatchesNothing) {
  FilterRules rules;
  rules.Parse(":Begin \"\"\r\n!M:news.mb\\all\\\r\n:End \"\"\r\n");
  // A rule needs at least one condition. An empty block matches no message instead of matching
  // every message.
  EXPECT_FALSE(rules.Match("Subject: x\r\n\r\n").has_value());
}

}  // namespace
}  // namespace standin
