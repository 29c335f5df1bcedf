// The plug-in's rules in a mailbox's sorting-rule file: rewriting from the
// subscriptions, keeping the user's lines and folders, the order the host
// needs, finding a newsgroup's folder, and failures that change nothing.
#include "plugin/hostfiles/filter_rules.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "plugin/hostfiles/rule_folder.h"
#include "plugin/hostfiles/subscribed_groups.h"
#include "plugin/settings/settings_path.h"
#include "plugin/strings/text_util.h"
#include "tests/hostfiles/data_folder_fixture.h"

namespace orvane {
namespace {

using strings::Lower;

using Subscriptions = std::vector<TGroupSubscription>;
constexpr const char* kMailbox = "News.mb/";
constexpr const char* kServer = "news.example.org:119";
constexpr const char* kHeader = "Version=1\r\nAutoSorting=1\r\nOnlyRead=0\r\nOnlyOneFolder=1\r\n";

// The text of one of the plug-in's rule blocks.
std::string Block(const std::string& folder, const std::string& newsgroup,
                  const std::string& server = kServer) {
  return ":Begin \"\"\r\n!M:" + folder + "\r\n@0:X-Orvane-Server:" + server +
         "\tO\tI\r\n@1:X-Orvane-To:" + newsgroup + "\tO\tI\r\n:End \"\"\r\n";
}

class FilterRulesTest : public hostfiles_test::DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    MakeFolder(kMailbox);
  }
  std::string FilePath() const { return FilterFilePath(DataFolder(), kMailbox); }
  void WriteRules(const std::string& text) { Write(std::string(kMailbox) + "IFilter.def", text); }
  std::string RulesText() const {
    std::ifstream in(FilePath(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  void MakeFolder(const std::string& relative) {
    std::filesystem::create_directories(data_ / relative);
  }
  // Rewrites the mailbox's file as the plug-in does: build, then save.
  plat::TStatus Rewrite(const Subscriptions& subscriptions) {
    std::string path;
    std::vector<std::string> lines;
    plat::TStatus status = BuildFilterFile(DataFolder(), kMailbox, subscriptions, path, lines);
    return status.ok() ? SaveFilterLines(path, lines) : status;
  }
};

TEST_F(FilterRulesTest, ANewFileGetsTheHeaderAndOneRulePerSubscriptionAndIsStable) {
  const Subscriptions subscriptions = {
      {"comp.lang", kServer}, {"misc", kServer}, {"comp.lang.c", kServer}};
  const std::string expected = std::string(kHeader) + Block("News.mb/comp/lang/c/", "comp.lang.c") +
                               Block("News.mb/comp/lang/", "comp.lang") +
                               Block("News.mb/misc/", "misc");
  ASSERT_TRUE(Rewrite(subscriptions).ok());
  EXPECT_EQ(RulesText(), expected);
  // Again, without the folders and then with them: the same file.
  ASSERT_TRUE(Rewrite(subscriptions).ok());
  EXPECT_EQ(RulesText(), expected);
  MakeFolder("News.mb/comp/lang/c");
  MakeFolder("News.mb/misc");
  ASSERT_TRUE(Rewrite(subscriptions).ok());
  EXPECT_EQ(RulesText(), expected);
}

TEST_F(FilterRulesTest, TheUsersLinesStayUntouchedInFrontOfThePluginsRules) {
  MakeFolder("News.mb/misc");
  const std::string userRules =
      std::string(kHeader) + Block("Other.mb/misc/", "misc") +  // another mailbox's folder
      ":Begin \"Spam\"\r\n!M:News.mb/spam/\r\n@0:Subject:buy\tO\tI\r\n:End \"\"\r\n";
  WriteRules(userRules + Block("News.mb/misc/", "misc") + "; the user's note\r\n");
  ASSERT_TRUE(Rewrite({{"misc", kServer}}).ok());
  EXPECT_EQ(RulesText(), userRules + "; the user's note\r\n" + Block("News.mb/misc/", "misc"));
}

// What happens to an existing rule depends on its folder and on whether its
// newsgroup is still subscribed (only "sub.*" groups are).
TEST_F(FilterRulesTest, ExistingRulesKeepTheirFolderWhileItExists) {
  MakeFolder("News.mb/chosen");
  MakeFolder("News.mb/old/kept");
  WriteRules(std::string(kHeader) +
             Block("News.mb/chosen/", "sub.moved") +   // the user's choice: kept
             Block("News.mb/gone/", "sub.deleted") +   // folder deleted: default again
             Block("News.mb/gone/", "old.deleted") +   // deleted, unsubscribed: dropped
             Block("News.mb/old/kept/", "old.kept") +  // unsubscribed, folder there: stays
             Block("NEWS.MB/chosen/", "sub.MOVED"));   // a second rule for the same group
  ASSERT_TRUE(Rewrite({{"sub.moved", kServer}, {"sub.deleted", kServer}}).ok());
  EXPECT_EQ(RulesText(), std::string(kHeader) + Block("News.mb/old/kept/", "old.kept") +
                             Block("News.mb/sub/deleted/", "sub.deleted") +
                             Block("News.mb/chosen/", "sub.moved"));
}

TEST_F(FilterRulesTest, OneRulePerNewsgroupAndServer) {
  // A server named by two profiles lists its groups twice; the same group on
  // another server gets its own rule.
  ASSERT_TRUE(Rewrite({{"misc", kServer}, {"misc", kServer}, {"misc", "other.org:119"}}).ok());
  EXPECT_EQ(RulesText(), std::string(kHeader) + Block("News.mb/misc/", "misc") +
                             Block("News.mb/misc/", "misc", "other.org:119"));
}

TEST_F(FilterRulesTest, NamesThatCannotStandInARuleAreSkipped) {
  ASSERT_TRUE(Rewrite({{"", kServer},
                       {"bad name", kServer},
                       {"bad\tname", kServer},
                       {"misc", ""},
                       {"misc", kServer}})
                  .ok());
  EXPECT_EQ(RulesText(), std::string(kHeader) + Block("News.mb/misc/", "misc"));
}

TEST_F(FilterRulesTest, ABlockWithoutAnEndLineLosesNoLaterLine) {
  MakeFolder("News.mb/misc");
  const std::string cut =
      ":Begin \"\"\r\n!M:News.mb/misc/\r\n@0:X-Orvane-Server:news.example.org:119\tO\tI\r\n"
      "@1:X-Orvane-To:misc\tO\tI\r\n";
  const std::string user = ":Begin \"Mine\"\r\n!M:News.mb/mine/\r\n:End \"\"\r\n";
  WriteRules(std::string(kHeader) + cut + user + cut + "trailing\r\n");
  ASSERT_TRUE(Rewrite({}).ok());
  EXPECT_EQ(RulesText(),
            std::string(kHeader) + user + "trailing\r\n" + Block("News.mb/misc/", "misc"));
}

// The host stops at the first rule whose values its headers contain,
// letter case aside: no rule may stand before one whose articles it takes.
TEST_F(FilterRulesTest, NoRuleStandsBeforeARuleWhoseArticlesItWouldTake) {
  const std::vector<TFilterRule> cases = {
      {"a.b", kServer, "f/"},   {"B", kServer, "f/"},          {"A.B.c", kServer, "f/"},
      {"a", kServer, "f/"},     {"x.a.b", kServer, "f/"},      {"a.bc", kServer, "f/"},
      {"g", "b.org:119", "f/"}, {"g", "news.B.org:119", "f/"}, {"g", "b.org:1190", "f/"},
  };
  std::vector<TFilterRule> rules = cases;
  OrderRules(rules);
  EXPECT_TRUE(std::is_permutation(rules.begin(), rules.end(), cases.begin(), cases.end()));
  const auto contains = [](std::string outer, std::string inner) {
    return Lower(outer).find(Lower(inner)) != std::string::npos;
  };
  for (size_t p = 0; p < rules.size(); ++p) {
    for (size_t q = p + 1; q < rules.size(); ++q) {
      const TFilterRule& a = rules[p];
      const TFilterRule& b = rules[q];
      EXPECT_FALSE(contains(b.newsgroup, a.newsgroup) && contains(b.server, a.server))
          << a.newsgroup << " " << a.server << " before " << b.newsgroup << " " << b.server;
    }
  }
}

TEST_F(FilterRulesTest, TheDefaultFolderMirrorsTheNewsgroupHierarchy) {
  const std::pair<const char*, const char*> cases[] = {
      {"comp.lang.c", "News.mb/comp/lang/c/"},
      {"misc", "News.mb/misc/"},
      {" comp.lang\tjunk", "News.mb/comp/lang/"},
      {".comp..lang.", "News.mb/comp/lang/"},
  };
  for (auto [newsgroup, folder] : cases) {
    EXPECT_EQ(DefaultGroupFolder(kMailbox, newsgroup), folder) << newsgroup;
  }
}

TEST_F(FilterRulesTest, FindRuleFolderGivesTheFolderOfAnExistingRule) {
  EXPECT_EQ(FindRuleFolder(DataFolder(), kMailbox, "misc"), "");  // no file
  MakeFolder("News.mb/chosen");
  WriteRules(std::string(kHeader) + Block("News.mb/chosen/", "misc") +
             Block("News.mb/gone/", "comp.lang") + Block("News.mb/deeper/", "comp.lang.c"));
  EXPECT_EQ(FindRuleFolder(DataFolder(), kMailbox, "misc"), "News.mb/chosen/");
  EXPECT_EQ(FindRuleFolder(DataFolder(), kMailbox, "comp.lang"), "");  // folder missing
  EXPECT_EQ(FindRuleFolder(DataFolder(), kMailbox, "comp"), "");       // whole names only
  EXPECT_EQ(FindRuleFolder(DataFolder(), kMailbox, "MISC"), "");       // as the host writes it
}

TEST_F(FilterRulesTest, AFileThatCannotBeReadIsNotRewritten) {
  MakeFolder("News.mb/IFilter.def/keep");  // a directory where the file should be
  EXPECT_FALSE(Rewrite({{"misc", kServer}}).ok());
  EXPECT_TRUE(std::filesystem::is_directory(data_ / "News.mb/IFilter.def/keep"));
}

TEST_F(FilterRulesTest, ASaveFailureIsReportedAndLeavesTheOldFile) {
  const std::string old = std::string(kHeader) + "; mine\r\n";
  WriteRules(old);
  std::vector<std::string> lines;
  std::string path;
  ASSERT_TRUE(BuildFilterFile(DataFolder(), kMailbox, {{"misc", kServer}}, path, lines).ok());
  // Files may grow to fewer bytes than the new text holds.
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = old.size() + 8;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const plat::TStatus status = SaveFilterLines(path, lines);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(status.ok());
  EXPECT_FALSE(status.message().empty());
  EXPECT_EQ(RulesText(), old);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data_ / kMailbox),
                          std::filesystem::directory_iterator()),
            1);  // no temporary file left behind
}

TEST_F(FilterRulesTest, SubscriptionsAreTheNewsgroupKeysOfEachServersStateFile) {
  SetSettingsPath(DataFolder() + "Orvane.ini");
  Write("Orvane_news.example.org119.ini",
        "[news.example.org:119]\r\n/UserID=joe\r\nz.last=1-5\r\n<id@host>=misc\r\na.first=\r\n");
  Write("Orvane_other.org119.ini", "[other.org:119]\r\nmisc=\r\n");
  EXPECT_EQ(SubscribedGroups({kServer, "missing.org:119", "other.org:119"}),
            (Subscriptions{{"z.last", kServer}, {"a.first", kServer}, {"misc", "other.org:119"}}));
  SetSettingsPath({});
}

}  // namespace
}  // namespace orvane
