// The POP3 command table: each row carries a command's word, what the
// command needs before it runs, and its handler, so that a command is one row
// plus one function. How a line selects a row is defined here; the rows
// themselves live with their handlers (TPopServerClient::Commands).
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "plugin/strings/text_util.h"

namespace orvane::gateway {

// What a command needs before its handler runs; without it the command is
// refused by the dispatcher.
enum class PopNeeds {
  kNothing,    // any time
  kUser,       // an account named by USER (PASS)
  kStateFile,  // a successful PASS: the per-server state file is open
  kIndex,      // the state file and a message index: a connection whose first
               // index command is not LIST collects before the command runs
};

// One row of a command table.
template <typename Handler>
struct PopCommand {
  std::string_view word;  // lower case
  PopNeeds needs;
  Handler handler;
};

// The command a line names: the first row, in table order, whose word starts
// the line, letters compared without case. A prefix test, so "USERX" is USER.
// Null for any other line (answered "-ERR").
template <typename Handler, std::size_t N>
const PopCommand<Handler>* FindPopCommand(const std::array<PopCommand<Handler>, N>& table,
                                          std::string_view line) {
  for (const PopCommand<Handler>& command : table) {
    if (strings::StartsWithNoCase(line, command.word)) return &command;
  }
  return nullptr;
}

// The argument of a command line: the line from its fifth character on,
// trimmed ("" for shorter lines).
std::string_view PopArgument(std::string_view line);

}  // namespace orvane::gateway
