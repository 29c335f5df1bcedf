// The full group list of the real INN server of scripts/inn/start-inn.sh.
//
// The port comes from ORVANE_INN_PORT; without it the test is skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "plugin/groups/find_group_index.h"
#include "plugin/groups/group_fetch.h"
#include "plugin/groups/last_get_group.h"
#include "plugin/settings/group_file.h"
#include "tests/groups/groups_test_support.h"

namespace orvane::groups {
namespace {

TEST(GroupsInnTest, FullListOfTheServer) {
  const char* port = std::getenv("ORVANE_INN_PORT");
  if (port == nullptr || *port == '\0') GTEST_SKIP() << "ORVANE_INN_PORT is not set";
  test::TPluginFolder folder;
  const std::string server = std::string("127.0.0.1:") + port;

  TGroupFetchContext context;
  context.timeOutMs = 10000;
  std::vector<std::string> status;
  context.status = [&](const std::string& text) { status.push_back(text); };
  ASSERT_TRUE(GetAllGroups(server, context));

  std::vector<std::string> names;
  ASSERT_TRUE(LoadGroupFile(GroupFilePath(server), names).ok());
  for (const char* group : {"orvane.test.a", "orvane.test.b", "orvane.test.big",
                            "orvane.test.empty", "orvane.test.post"}) {
    EXPECT_GE(FindGroupIndex(names, group), 0) << group;
  }
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), [](const auto& a, const auto& b) {
    return CompareGroupNames(a, b) < 0;
  }));
  ASSERT_GE(status.size(), 2u);
  EXPECT_EQ(status[status.size() - 2], "Now getting new groups " + std::to_string(names.size()));
  EXPECT_EQ(status.back(), "Now sorting all groups...");
  // The server's DATE: "yymmdd hhnnss".
  const std::string stored = ReadLastGetGroup(server);
  ASSERT_EQ(stored.size(), 13u) << stored;
  EXPECT_EQ(stored[6], ' ');

  // Nothing was created since the server's own time of the full fetch.
  std::vector<std::string> fresh;
  EXPECT_FALSE(GetNewGroups(server, fresh, context));
  EXPECT_TRUE(fresh.empty());

  // From a time before the test groups existed, NEWGROUPS (in UTC, said with
  // "GMT") offers them, and the server's time of this fetch is stored.
  ASSERT_TRUE(StoreLastGetGroup(server, "000101 000000").ok());
  EXPECT_TRUE(GetNewGroups(server, fresh, context));
  EXPECT_NE(std::find(fresh.begin(), fresh.end(), "orvane.test.a"), fresh.end());
  EXPECT_GE(ReadLastGetGroup(server), stored);
}

}  // namespace
}  // namespace orvane::groups
