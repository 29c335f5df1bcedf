#include "plugin/gateway/pop_command_table.h"

namespace orvane::gateway {

std::string_view PopArgument(std::string_view line) {
  return line.size() <= 4 ? std::string_view() : Trim(line.substr(4));
}

}  // namespace orvane::gateway
