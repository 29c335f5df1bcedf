// The stand-in's command language: one command per line on standard input.
//
// A command is one or two words (command words ignore case) followed by
// arguments of one of a few shapes (Arguments). The commands themselves, with
// their handlers, are the rows of the host's command table
// (standin/command_table.h); this file parses a line against such rows.
// Empty lines and lines beginning with "#" are no command. Header values and
// body texts take the escapes of EscapeField ("\n", "\r", "\t", "\\",
// "\xHH").
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "standin/status.h"

namespace standin {

// What follows a command's words.
enum class Arguments {
  kNothing,    // no argument
  kText,       // the rest of the line, trimmed, required -> argument
  kAnswers,    // answer words (yes, no, ok, cancel, retry), at least one -> answers
  kCompose,    // MODE (0..255) [PARENT-MAIL] -> number, argument
  kHeader,     // NAME -> argument; or NAME: VALUE -> argument, value (unescaped)
  kBody,       // the rest of the line, escaped, may be empty -> argument (unescaped)
  kButton,     // 1, 2 or 3 -> number
  kNameValue,  // NAME VALUE -> argument, value
};

// When a line's command may run, relative to the command before it.
enum class Delivery {
  // Once the command before it has returned: a command that waits while the
  // plug-in works (a send that posts) is finished first.
  kInOrder,
  // Also while the command before it is still running and the user-interface
  // thread pumps messages in a loop of its own (a modal dialog that command
  // opened): the command acts inside that loop, as a user's click would.
  kAtOnce,
  // As kAtOnce, for a command that acts on a dialog: while none is open it
  // waits, and every line behind it with it, until one opens (a command
  // before it may open one through a posted message) or a time-out passes;
  // then it runs and reports what it finds.
  kOnDialog,
};

// The syntax of one command.
struct CommandSyntax {
  std::string_view word;
  std::string_view subword;  // empty: the command has one word
  Arguments arguments = Arguments::kNothing;
  std::string_view usage;  // "usage: ..." when the arguments do not fit
  Delivery delivery = Delivery::kInOrder;
};

// The arguments of a parsed command (which fields are set: see Arguments).
struct CommandArgs {
  std::string argument;
  std::optional<std::string> value;
  int number = 0;
  std::vector<int> answers;  // button results, in order
};

// Parses one input line against `syntaxes`. On success `*index` is the row of
// the command, or -1 for an empty or comment line. An unknown command or a
// missing, malformed or surplus argument is an error naming the problem.
Status ParseCommand(std::string_view line, std::span<const CommandSyntax> syntaxes, int* index,
                    CommandArgs* args);

// The button result for an answer word ("yes" -> 6 ...), 0 when unknown.
int AnswerValue(std::string_view word);

// Escapes a text for a one-line output field: "\" -> "\\", LF -> "\n",
// CR -> "\r", TAB -> "\t", other control characters -> "\xHH".
std::string EscapeField(std::string_view text);

// Undoes EscapeField; any other character stays as it is. An unknown escape
// or a "\x" without two hexadecimal digits is an error.
Status UnescapeField(std::string_view text, std::string* out);

}  // namespace standin
