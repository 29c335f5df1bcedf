// The host's commands: one row each, with its syntax and its handler.
//
// A new command is one row in command_table.cc and one function of the part
// of the host it acts on (main window and its menus, folder view, compose
// windows, message boxes, poll, registry and plug-in). The row's handler
// only reaches that part through the host and calls it.
#pragma once

#include <span>

#include "standin/command.h"

namespace standin {

class Host;

struct CommandRow {
  CommandSyntax syntax;
  // Runs the command on the user-interface thread.
  void (*run)(Host& host, const CommandArgs& args);
};

// Every command, in the order in which "usage" and "needs one of" texts
// list them.
std::span<const CommandRow> CommandTable();

}  // namespace standin
