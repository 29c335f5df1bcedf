#include "plugin/gateway/pop_command_table.h"

#include <array>

#include "plugin/strings/text_util.h"

namespace orvane::gateway {

using strings::StartsWithNoCase;
using strings::Trim;

namespace {

constexpr std::array<PopCommandSpec, 9> kCommands = {{
    {"pass", PopCommandId::kPass, false},
    {"user", PopCommandId::kUser, false},
    {"stat", PopCommandId::kStat, true},
    {"list", PopCommandId::kList, true},
    {"retr", PopCommandId::kRetr, true},
    {"dele", PopCommandId::kDele, true},
    {"uidl", PopCommandId::kUidl, true},
    {"top", PopCommandId::kTop, true},
    {"quit", PopCommandId::kQuit, false},
}};

}  // namespace

const PopCommandSpec* FindPopCommand(std::string_view line) {
  for (const PopCommandSpec& command : kCommands) {
    if (StartsWithNoCase(line, command.word)) return &command;
  }
  return nullptr;
}

std::string_view PopArgument(std::string_view line) {
  return line.size() <= 4 ? std::string_view() : Trim(line.substr(4));
}

}  // namespace orvane::gateway
