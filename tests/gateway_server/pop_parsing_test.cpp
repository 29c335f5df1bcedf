// USER grammar and command selection.
#include <gtest/gtest.h>

#include "plugin/gateway/pop_command_table.h"
#include "plugin/gateway/pop_server_client.h"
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
    const char* word;
    const char* arg;
  };
  const Case cases[] = {
      {"USER host", true, "user", "host"},
      {"user", true, "user", ""},
      {"UserX  host ", true, "user", "X  host"},
      {"PASS  secret ", true, "pass", "secret"},
      {"Top 3 0", true, "top", "3 0"},
      {"uidl", true, "uidl", ""},
      {"QUIT", true, "quit", ""},
      {"NOOP", false, "", ""},
      {"", false, "", ""},
      {"CAPA", false, "", ""},
  };
  const auto& commands = TPopServerClient::Commands();
  for (const Case& c : cases) {
    const TPopServerClient::Command* command = FindPopCommand(commands, c.line);
    ASSERT_EQ(command != nullptr, c.known) << c.line;
    if (command) {
      EXPECT_EQ(command->word, c.word) << c.line;
    }
    EXPECT_EQ(PopArgument(c.line), c.arg) << c.line;
  }
  EXPECT_EQ(FindPopCommand(commands, "STAT")->needs, PopNeeds::kStateFile);
  EXPECT_EQ(FindPopCommand(commands, "QUIT")->needs, PopNeeds::kNothing);
}

}  // namespace
}  // namespace orvane::gateway
