// The stand-in's command language: one command per line on standard input.
//
//   poll MAILBOX                 poll the mailbox's POP3 account
//   select mailbox|folder|mail ID
//   answer yes|no|ok|cancel|retry ...   queue answers for the next message boxes
//   run CAPTION                  invoke a command the plug-in registered
//   statusbar                    report the status-bar controls' state
//   plugininfo                   report the plug-in's four version texts
//   quit                         end the host
// Empty lines and lines beginning with "#" are ignored. Command words ignore
// case; arguments keep theirs.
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
    kQuit
  };
  Kind kind = Kind::kNone;
  std::string argument;      // mailbox, identifier or caption
  std::vector<int> answers;  // kAnswer: button results, in order
};

// Parses one input line. An unknown command or a missing or surplus argument
// is an error naming the problem.
Status ParseCommand(std::string_view line, Command* command);

// The button result for an answer word ("yes" -> 6 ...), 0 when unknown.
int AnswerValue(std::string_view word);

// Escapes a text for a one-line output field: "\" -> "\\", LF -> "\n",
// CR -> "\r", TAB -> "\t", other control characters -> "\xHH".
std::string EscapeField(std::string_view text);

}  // namespace standin
