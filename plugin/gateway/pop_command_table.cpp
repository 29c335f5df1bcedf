/*
 * Cuts a POP3 command line down to the argument that its command handler receives.
 */
#include "plugin/gateway/pop_command_table.h"

#include "plugin/strings/text_util.h"

namespace orvane::gateway {

using strings::Trim;

std::string_view PopArgument(std::string_view line) {
  // "TOP 3 0" gives "3 0"; "QUIT" gives an empty view.
  return line.size() <= 4 ? std::string_view() : Trim(line.substr(4));
}

}  // namespace orvane::gateway
