#include "standin/command.h"

#include <gtest/gtest.h>

namespace standin {
namespace {

struct ParseCase {
  const char* line;
  Command::Kind kind;
  const char* argument;
  const char* value = "";
  int number = 0;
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
      {"compose 0", Command::Kind::kCompose, "", "", 0},
      {"Compose 5 news.mb/post/?0000001A", Command::Kind::kCompose, "news.mb/post/?0000001A", "",
       5},
      {"header X-Orvane-Server", Command::Kind::kHeaderGet, "X-Orvane-Server"},
      {"header Subject:  Re: a: b ", Command::Kind::kHeaderSet, "Subject", "Re: a: b"},
      {"header References: <a@x>\\r\\n <b@x>", Command::Kind::kHeaderSet, "References",
       "<a@x>\r\n <b@x>"},
      {"header Cc:", Command::Kind::kHeaderSet, "Cc", ""},
      {"body one\\n.two\\t\\x41\\\\n", Command::Kind::kBody, "one\n.two\tA\\n"},
      {"body", Command::Kind::kBody, ""},
      {"bodyfile /tmp/a b.txt", Command::Kind::kBodyFile, "/tmp/a b.txt"},
      {"press 3", Command::Kind::kPress, "", "", 3},
      {"outbox", Command::Kind::kOutbox, ""},
      {"SEND", Command::Kind::kSend, ""},
      {"registry SET PartialSize 64", Command::Kind::kRegistrySet, "PartialSize", "64"},
      {"", Command::Kind::kNone, ""},
      {"# a comment", Command::Kind::kNone, ""},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.line);
    Command command;
    ASSERT_TRUE(ParseCommand(c.line, &command).ok());
    EXPECT_EQ(command.kind, c.kind);
    EXPECT_EQ(command.argument, c.argument);
    EXPECT_EQ(command.value, c.value);
    EXPECT_EQ(command.number, c.number);
  }
}

TEST(CommandTest, AnswersQueueInOrder) {
  Command command;
  ASSERT_TRUE(ParseCommand("answer yes No OK cancel retry", &command).ok());
  EXPECT_EQ(command.kind, Command::Kind::kAnswer);
  EXPECT_EQ(command.answers, (std::vector<int>{6, 7, 1, 2, 4}));
}

TEST(CommandTest, RejectsBadInputWithReason) {
  const char* bad[] = {"poll",
                       "select",
                       "select mail",
                       "select thing x",
                       "answer",
                       "answer maybe",
                       "quit now",
                       "frobnicate",
                       "statusbar x",
                       "compose",
                       "compose new",
                       "compose -1",
                       "compose 256",
                       "header",
                       "header : value",
                       "header Two words: value",
                       "header Subject: bad \\q escape",
                       "body trailing \\",
                       "body \\x4",
                       "body \\xZZ",
                       "bodyfile",
                       "press",
                       "press 0",
                       "press 4",
                       "press 1 2",
                       "outbox now",
                       "registry",
                       "registry get Partial",
                       "registry set Partial",
                       "send it"};
  for (const char* line : bad) {
    SCOPED_TRACE(line);
    Command command;
    Status s = ParseCommand(line, &command);
    EXPECT_FALSE(s.ok());
    EXPECT_FALSE(s.message().empty());
  }
}

TEST(CommandTest, EscapedFieldStaysOneLineAndUnescapesBack) {
  EXPECT_EQ(EscapeField("a\\b\nc\r\td\x01"), "a\\\\b\\nc\\r\\td\\x01");
  EXPECT_EQ(EscapeField("Caf\xe9"), "Caf\xe9");
  std::string all;
  for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
  std::string back;
  ASSERT_TRUE(UnescapeField(EscapeField(all), &back).ok());
  EXPECT_EQ(back, all);
}

}  // namespace
}  // namespace standin
