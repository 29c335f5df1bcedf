// The POP3 commands the gateway serves and how a line selects one.
#pragma once

#include <string_view>

namespace orvane::gateway {

enum class PopCommandId { kPass, kUser, kStat, kList, kRetr, kDele, kUidl, kTop, kQuit };

// One row of the command table.
struct PopCommandSpec {
  std::string_view word;  // lower case
  PopCommandId id;
  bool needs_state_file;  // answered "-ERR Cannot access Orvane.ini" without one
};

// The command a line names: the first row (in the order PASS, USER, STAT,
// LIST, RETR, DELE, UIDL, TOP, QUIT) whose word starts the line, letters
// compared without case. A prefix test, so "USERX" is USER. Null for any
// other line (answered "-ERR").
const PopCommandSpec* FindPopCommand(std::string_view line);

// The argument of a command line: the line from its fifth character on,
// trimmed ("" for shorter lines).
std::string_view PopArgument(std::string_view line);

}  // namespace orvane::gateway
