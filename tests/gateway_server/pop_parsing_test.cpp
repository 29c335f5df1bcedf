// POP3 command selection.
#include <gtest/gtest.h>

#include "plugin/gateway/pop_command_table.h"
#include "plugin/gateway/pop_server_client.h"

namespace orvane::gateway {
namespace {

// Each line is matched against the command table by prefix, ignoring case, in table order. "UserX
// host " still selects user, so no blank is needed after the word. The argument is what follows
// the word with outer blanks trimmed ("X  host"). NOOP and CAPA are not in the table.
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
  // needs tells what a command requires before it runs: STAT needs the state file, and QUIT needs
  // nothing.
  EXPECT_EQ(FindPopCommand(commands, "STAT")->needs, PopNeeds::kStateFile);
  EXPECT_EQ(FindPopCommand(commands, "QUIT")->needs, PopNeeds::kNothing);
}

}  // namespace
}  // namespace orvane::gateway
