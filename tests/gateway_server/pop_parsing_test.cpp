// USER grammar and command selection.
#include <gtest/gtest.h>

#include "plugin/gateway/pop_command_table.h"
#include "plugin/gateway/pop_user_argument.h"

namespace orvane::gateway {
namespace {

TEST(PopUserArgumentTest, Grammar) {
  struct Case {
    const char* arg;
    const char* user;
    const char* host;
    int port;
  };
  const Case cases[] = {
      {"news.example.org", "", "news.example.org", 119},
      {"news.example.org:8119", "", "news.example.org", 8119},
      {"joe@news.example.org:8119", "joe", "news.example.org", 8119},
      {" joe @ news.example.org : 8119 ", "joe", "news.example.org", 8119},
      {"\"joe@home\"@news.example.org:563", "joe@home", "news.example.org", 563},
      {"\"joe@home\"news.example.org", "joe@home", "news.example.org", 119},
      {"\"unterminated@host", "unterminated@host", "", 119},
      {"joe@host:abc", "joe", "host", 119},
      {"joe@host:99999999999", "joe", "host", 119},
      {"@:119", "", "", 119},
      {"", "", "", 119},
      {"a@b@c", "a", "b@c", 119},
  };
  for (const Case& c : cases) {
    const PopUserArgument account = ParsePopUserArgument(c.arg);
    EXPECT_EQ(account.user, c.user) << c.arg;
    EXPECT_EQ(account.host, c.host) << c.arg;
    EXPECT_EQ(account.port, c.port) << c.arg;
  }
}

TEST(PopCommandTableTest, PrefixTestInTableOrder) {
  struct Case {
    const char* line;
    bool known;
    PopCommandId id;
    const char* arg;
  };
  const Case cases[] = {
      {"USER host", true, PopCommandId::kUser, "host"},
      {"user", true, PopCommandId::kUser, ""},
      {"UserX  host ", true, PopCommandId::kUser, "X  host"},
      {"PASS  secret ", true, PopCommandId::kPass, "secret"},
      {"Top 3 0", true, PopCommandId::kTop, "3 0"},
      {"uidl", true, PopCommandId::kUidl, ""},
      {"QUIT", true, PopCommandId::kQuit, ""},
      {"NOOP", false, PopCommandId::kQuit, ""},
      {"", false, PopCommandId::kQuit, ""},
      {"CAPA", false, PopCommandId::kQuit, ""},
  };
  for (const Case& c : cases) {
    const PopCommandSpec* command = FindPopCommand(c.line);
    ASSERT_EQ(command != nullptr, c.known) << c.line;
    if (command) {
      EXPECT_EQ(command->id, c.id) << c.line;
    }
    EXPECT_EQ(PopArgument(c.line), c.arg) << c.line;
  }
  EXPECT_TRUE(FindPopCommand("STAT")->needs_state_file);
  EXPECT_FALSE(FindPopCommand("QUIT")->needs_state_file);
}

}  // namespace
}  // namespace orvane::gateway
