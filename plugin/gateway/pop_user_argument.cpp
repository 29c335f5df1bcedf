/*
 * Splits a USER argument into user, host and port in one pass. A part before the first "@", or a
 * double-quoted part, becomes the user, and what remains is cut at the first colon into host and
 * port.
 */
#include "plugin/gateway/pop_user_argument.h"

#include <limits>

#include "plugin/gateway/text_util.h"

namespace orvane::gateway {

namespace {

// Text after the first `sep`, trimmed; empty when there is none.
std::string_view After(std::string_view text, char sep) {
  const auto at = text.find(sep);
  return at == std::string_view::npos ? std::string_view() : Trim(text.substr(at + 1));
}

}  // namespace

PopUserArgument ParsePopUserArgument(std::string_view arg) {
  PopUserArgument account;
  std::string_view rest = arg;
  if (arg.find('@') != std::string_view::npos) {
    // The argument holds "@", so it is not empty and front() always has a character to read.
    if (arg.front() != '"') {
      const auto at = arg.find('@');
      account.user = std::string(Trim(arg.substr(0, at)));
      rest = Trim(arg.substr(at + 1));
    } else {
      const std::string_view quoted = arg.substr(1);
      const auto close = quoted.find('"');
      account.user = std::string(Trim(quoted.substr(0, close)));
      rest = close == std::string_view::npos ? std::string_view() : Trim(quoted.substr(close + 1));
      // Worked example: "a@b"@h:8119 gives quoted a@b"@h:8119, user a@b and rest @h:8119, which
      // becomes h:8119 after the "@".
      if (rest.find('@') != std::string_view::npos) rest = After(rest, '@');
    }
  }
  const auto colon = rest.find(':');
  // Without a colon the whole rest is the host, and the port keeps its default of 119.
  if (colon == std::string_view::npos) {
    account.host = std::string(Trim(rest));
    return account;
  }
  account.host = std::string(Trim(rest.substr(0, colon)));
  const std::int64_t port = ToInt(rest.substr(colon + 1), 119);
  // Ports are 32-bit integers in the account settings; anything wider is not a number.
  account.port = port >= std::numeric_limits<int>::min() && port <= std::numeric_limits<int>::max()
                     ? static_cast<int>(port)
                     : 119;
  return account;
}

}  // namespace orvane::gateway
