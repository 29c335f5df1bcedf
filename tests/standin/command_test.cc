#include "standin/command.h"

#include <gtest/gtest.h>

namespace standin {
namespace {

struct ParseCase {
  const char* line;
  Command::Kind kind;
  const char* argument;
};

TEST(CommandTest, ParsesEachCommand) {
  const ParseCase cases[] = {
      {"poll news.mb", Command::Kind::kPoll, "news.mb"},
      {"  POLL   news.mb  ", Command::Kind::kPoll, "news.mb"},
      {"select mailbox news.mb/", Command::Kind::kSelectMailbox, "news.mb/"},
      {"select FOLDER news.mb/a b/", Command::Kind::kSelectFolder, "news.mb/a b/"},
      {"select mail news.mb/!inbox/?0000000A", Command::Kind::kSelectMail,
       "news.mb/!inbox/?0000000A"},
      {"run Abonner...", Command::Kind::kRun, "Abonner..."},
      {"quit", Command::Kind::kQuit, ""},
      {"StatusBar", Command::Kind::kStatusBar, ""},
      {"", Command::Kind::kNone, ""},
      {"# a comment", Command::Kind::kNone, ""},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.line);
    Command command;
    ASSERT_TRUE(ParseCommand(c.line, &command).ok());
    EXPECT_EQ(command.kind, c.kind);
    EXPECT_EQ(command.argument, c.argument);
  }
}

TEST(CommandTest, AnswersQueueInOrder) {
  Command command;
  ASSERT_TRUE(ParseCommand("answer yes No OK cancel retry", &command).ok());
  EXPECT_EQ(command.kind, Command::Kind::kAnswer);
  EXPECT_EQ(command.answers, (std::vector<int>{6, 7, 1, 2, 4}));
}

TEST(CommandTest, RejectsBadInputWithReason) {
  const char* bad[] = {"poll",         "select",   "select mail", "select thing x", "answer",
                       "answer maybe", "quit now", "frobnicate",  "statusbar x"};
  for (const char* line : bad) {
    SCOPED_TRACE(line);
    Command command;
    Status s = ParseCommand(line, &command);
    EXPECT_FALSE(s.ok());
    EXPECT_FALSE(s.message().empty());
  }
}

TEST(CommandTest, EscapedFieldStaysOneLine) {
  EXPECT_EQ(EscapeField("a\\b\nc\r\td\x01"), "a\\\\b\\nc\\r\\td\\x01");
  EXPECT_EQ(EscapeField("Caf\xe9"), "Caf\xe9");
}

}  // namespace
}  // namespace standin
