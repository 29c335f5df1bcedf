// POP3 command selection.
#include <gtest/gtest.h>

#include "plugin/gateway/pop_command_table.h"

namespace orvane::gateway {
namespace {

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
