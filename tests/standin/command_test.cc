/*
 * Checks ParseCommand and the EscapeField/UnescapeField pair. ParseCommand matches a line against
 * a table of command syntaxes and fills in the matched row index and a CommandArgs. Each row gives
 * a word, an optional second word, an argument shape and the usage text reported on errors. Blank
 * lines and comment lines succeed with index -1, and each failure shown here also leaves -1, with
 * a message that names the reason.
 */
#include "standin/command.h"

#include <gtest/gtest.h>

#include <optional>

namespace standin {
namespace {

// One row per argument shape, with the words of the host's commands.
const CommandSyntax kSyntaxes[] = {
    {"poll", "", Arguments::kText, "poll MAILBOX"},
    {"select", "mailbox", Arguments::kText, "select mailbox ID"},
    {"select", "folder", Arguments::kText, "select folder ID"},
    {"select", "mail", Arguments::kText, "select mail ID"},
    {"answer", "", Arguments::kAnswers, "answer yes|no|ok|cancel|retry ..."},
    {"statusbar", "", Arguments::kNothing, "statusbar"},
    {"compose", "", Arguments::kCompose, "compose MODE [PARENT-MAIL]"},
    {"header", "", Arguments::kHeader, "header NAME[: VALUE]"},
    {"body", "", Arguments::kBody, "body TEXT"},
    {"press", "", Arguments::kButton, "press 1|2|3"},
    {"registry", "set", Arguments::kNameValue, "registry set NAME VALUE"},
};

// One expected parse: the row index, the argument text, an optional value and a number; value and
// number default to absent and 0.
struct ParseCase {
  const char* line;
  int index;
  const char* argument;
  std::optional<std::string> value = std::nullopt;
  int number = 0;
};

TEST(CommandTest, ParsesEachArgumentShape) {
  // Words match case-insensitively, surrounding spaces are trimmed and inner spaces in the
  // argument stay. A header splits at the first colon and its value is trimmed. Escapes such as
  // \n, \t and \x41 decode to newline, tab and A, and an escaped backslash stays literal.
  const ParseCase cases[] = {
      {"poll news.mb", 0, "news.mb"},
      {"  POLL   news.mb  ", 0, "news.mb"},
      {"select mailbox news.mb/", 1, "news.mb/"},
      {"select FOLDER news.mb/a b/", 2, "news.mb/a b/"},
      {"select mail news.mb/!inbox/?0000000A", 3, "news.mb/!inbox/?0000000A"},
      {"StatusBar", 5, ""},
      {"compose 0", 6, "", std::nullopt, 0},
      {"Compose 5 news.mb/post/?0000001A", 6, "news.mb/post/?0000001A", std::nullopt, 5},
      {"header X-Orvane-Server", 7, "X-Orvane-Server"},
      {"header Subject:  Re: a: b ", 7, "Subject", "Re: a: b"},
      {"header References: <a@x>\\r\\n <b@x>", 7, "References", "<a@x>\r\n <b@x>"},
      {"header Cc:", 7, "Cc", ""},
      {"body one\\n.two\\t\\x41\\\\n", 8, "one\n.two\tA\\n"},
      {"body", 8, ""},
      {"press 3", 9, "", std::nullopt, 3},
      {"registry SET PartialSize 64", 10, "PartialSize", "64"},
      {"", -1, ""},
      {"# a comment", -1, ""},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.line);
    // -2 is neither a row nor -1, so each case shows that the parser set the index.
    int index = -2;
    CommandArgs args;
    ASSERT_TRUE(ParseCommand(c.line, kSyntaxes, &index, &args).ok());
    EXPECT_EQ(index, c.index);
    EXPECT_EQ(args.argument, c.argument);
    EXPECT_EQ(args.value, c.value);
    EXPECT_EQ(args.number, c.number);
  }
}

TEST(CommandTest, AnswersQueueInOrder) {
  int index = -1;
  CommandArgs args;
  // Answer words match case-insensitively and queue in order: yes is 6, no 7, ok 1, cancel 2 and
  // retry 4.
  ASSERT_TRUE(ParseCommand("answer yes No OK cancel retry", kSyntaxes, &index, &args).ok());
  EXPECT_EQ(index, 4);
  EXPECT_EQ(args.answers, (std::vector<int>{6, 7, 1, 2, 4}));
}

TEST(CommandTest, RejectsBadInputWithReason) {
  // compose takes a number from 0 to 255 (-1 and 256 fail), and press takes exactly one of 1 to 3.
  // A missing or unknown second word lists the allowed ones, and escape errors name the escape.
  const std::pair<const char*, const char*> bad[] = {
      {"poll", "usage: poll MAILBOX"},
      {"select", "select needs one of: mailbox, folder, mail"},
      {"select mail", "usage: select mail ID"},
      {"select thing x", "select needs one of: mailbox, folder, mail"},
      {"answer", "usage: answer yes|no|ok|cancel|retry ..."},
      {"answer maybe", "unknown answer: maybe"},
      {"frobnicate", "unknown command: frobnicate"},
      {"statusbar x", "usage: statusbar"},
      {"compose", "usage: compose MODE [PARENT-MAIL]"},
      {"compose new", "usage: compose MODE [PARENT-MAIL]"},
      {"compose -1", "usage: compose MODE [PARENT-MAIL]"},
      {"compose 256", "usage: compose MODE [PARENT-MAIL]"},
      {"header", "usage: header NAME[: VALUE]"},
      {"header : value", "usage: header NAME[: VALUE]"},
      {"header Two words: value", "usage: header NAME[: VALUE]"},
      {"header Subject: bad \\q escape", "unknown escape: \\q"},
      {"body trailing \\", "a lone \\ ends the text"},
      {"body \\x4", "\\x needs two hexadecimal digits"},
      {"body \\xZZ", "\\x needs two hexadecimal digits"},
      {"press", "usage: press 1|2|3"},
      {"press 0", "usage: press 1|2|3"},
      {"press 4", "usage: press 1|2|3"},
      {"press 1 2", "usage: press 1|2|3"},
      {"registry", "registry needs one of: set"},
      {"registry get Partial", "registry needs one of: set"},
      {"registry set Partial", "usage: registry set NAME VALUE"},
  };
  for (const auto& [line, message] : bad) {
    SCOPED_TRACE(line);
    // Starting at 0, a valid row, shows that a failure resets the index to -1.
    int index = 0;
    CommandArgs args;
    Status s = ParseCommand(line, kSyntaxes, &index, &args);
    EXPECT_EQ(s.message(), message);
    EXPECT_EQ(index, -1);
  }
}

TEST(CommandTest, EscapedFieldStaysOneLineAndUnescapesBack) {
  // Backslash, newline, carriage return, tab and control bytes become escapes such as \x01, while
  // bytes above 0x7F, such as \xe9, pass through unchanged.
  EXPECT_EQ(EscapeField("a\\b\nc\r\td\x01"), "a\\\\b\\nc\\r\\td\\x01");
  EXPECT_EQ(EscapeField("Caf\xe9"), "Caf\xe9");
  std::string all;
  // Every byte value except zero survives escaping and unescaping.
  for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
  std::string back;
  ASSERT_TRUE(UnescapeField(EscapeField(all), &back).ok());
  EXPECT_EQ(back, all);
}

}  // namespace
}  // namespace standin
