// The stand-in's command language: one command per line on standard input.
//
//   poll MAILBOX                 poll the mailbox's POP3 account
//   select mailbox|folder|mail ID
//   answer yes|no|ok|cancel|retry ...   queue answers for the next message boxes
//   run CAPTION                  invoke a command the plug-in registered
//   statusbar                    report the status-bar controls' state
//   plugininfo                   report the plug-in's four version texts
//   compose MODE [PARENT-MAIL]   open a compose window in a compose mode
//   header NAME                  report a header of the compose window
//   header NAME: VALUE           set it (an empty value removes it)
//   body TEXT                    replace the compose window's body
//   bodyfile PATH                replace it with a file's contents
//   press 1|2|3                  press a button of the compose header dialog
//   outbox                       move the compose window's message to the outbox
//   send                         send the compose window's message
//   registry set NAME VALUE      write a host setting value
//   quit                         end the host
// Empty lines and lines beginning with "#" are ignored. Command words ignore
// case; arguments keep theirs. Header values and body texts take the escapes
// of EscapeField ("\n", "\r", "\t", "\\", "\xHH").
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "standin/status.h"

namespace standin {

struct Command {
  enum class Kind {
    kNone,
    kPoll,
    kSelectMailbox,
    kSelectFolder,
    kSelectMail,
    kAnswer,
    kRun,
    kStatusBar,
    kPlugInInfo,
    kCompose,
    kHeaderGet,
    kHeaderSet,
    kBody,
    kBodyFile,
    kPress,
    kOutbox,
    kSend,
    kRegistrySet,
    kQuit
  };
  Kind kind = Kind::kNone;
  // Mailbox, identifier, caption, parent mail (kCompose), header or registry
  // value name, body text (unescaped) or file path.
  std::string argument;
  std::string value;         // kHeaderSet (unescaped), kRegistrySet
  int number = 0;            // kCompose: the compose mode; kPress: the button, 1..3
  std::vector<int> answers;  // kAnswer: button results, in order
};

// Parses one input line. An unknown command or a missing, malformed or
// surplus argument is an error naming the problem.
Status ParseCommand(std::string_view line, Command* command);

// The button result for an answer word ("yes" -> 6 ...), 0 when unknown.
int AnswerValue(std::string_view word);

// Escapes a text for a one-line output field: "\" -> "\\", LF -> "\n",
// CR -> "\r", TAB -> "\t", other control characters -> "\xHH".
std::string EscapeField(std::string_view text);

// Undoes EscapeField; any other character stays as it is. An unknown escape
// or a "\x" without two hexadecimal digits is an error.
Status UnescapeField(std::string_view text, std::string* out);

}  // namespace standin
