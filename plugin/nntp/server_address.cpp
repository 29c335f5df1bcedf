/*
 * Parses the texts that name a news server into a host and a port, and turns an address back into
 * its server key. Both parsers skip an optional user part ending in "@" and split the rest at the
 * first ":" that remains. ParseServerSpec keeps only host and port and ignores ports outside
 * 1..65535. ParsePopUserArgument also keeps the user and accepts any port that fits an int.
 */
#include "plugin/nntp/server_address.h"

#include <charconv>
#include <cstdint>
#include <limits>

#include "plugin/strings/text_util.h"

namespace orvane::nntp {

using strings::ToInt;
using strings::Trim;

namespace {

constexpr int kHighestPort = 65535;

// Text after the first `sep`, trimmed; empty when there is none.
std::string_view After(std::string_view text, char sep) {
  const auto at = text.find(sep);
  return at == std::string_view::npos ? std::string_view() : Trim(text.substr(at + 1));
}

}  // namespace

TServerAddress ParseServerSpec(std::string_view value) {
  std::string_view rest = value;
  if (!rest.empty() && rest[0] == '"') {
    rest.remove_prefix(1);
    std::size_t quote = rest.find('"');
    // With no closing quote the whole text is dropped, so the result has an empty host and port
    // 119.
    rest = quote == std::string_view::npos ? std::string_view() : rest.substr(quote + 1);
  }
  std::size_t at = rest.find('@');
  if (at != std::string_view::npos) rest.remove_prefix(at + 1);

  TServerAddress address;
  std::size_t colon = rest.find(':');
  if (colon == std::string_view::npos) {
    address.host = Trim(rest);
    return address;
  }
  address.host = Trim(rest.substr(0, colon));
  const std::string_view port = Trim(rest.substr(colon + 1));
  int number = 0;
  // Trace: "\"a@b\" u@news:8119" loses the quoted part, then " u@", leaving "news:8119", so the
  // host is "news" and the port 8119. An empty or partly numeric port, or one outside 1..65535
  // such as "0" or "70000", leaves 119.
  auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), number);
  if (error == std::errc() && end == port.data() + port.size() && number > 0 &&
      number <= kHighestPort) {
    address.port = number;
  }
  return address;
}

std::string ServerKeyOf(const TServerAddress& address) {
  return address.host + ":" + std::to_string(address.port);
}

PopUserArgument ParsePopUserArgument(std::string_view arg) {
  PopUserArgument account;
  std::string_view rest = arg;
  if (arg.find('@') != std::string_view::npos) {
    if (arg.front() != '"') {
      const auto at = arg.find('@');
      account.user = std::string(Trim(arg.substr(0, at)));
      rest = Trim(arg.substr(at + 1));
    } else {
      // The user ends at the closing quote, so an "@" inside it is kept: "\"a@b\"@host:8119" gives
      // the user "a@b" and the rest "@host:8119", from which After keeps "host:8119".
      const std::string_view quoted = arg.substr(1);
      const auto close = quoted.find('"');
      account.user = std::string(Trim(quoted.substr(0, close)));
      rest = close == std::string_view::npos ? std::string_view() : Trim(quoted.substr(close + 1));
      if (rest.find('@') != std::string_view::npos) rest = After(rest, '@');
    }
  }
  const auto colon = rest.find(':');
  if (colon == std::string_view::npos) {
    account.host = std::string(Trim(rest));
    return account;
  }
  account.host = std::string(Trim(rest.substr(0, colon)));
  const std::int64_t port = ToInt(rest.substr(colon + 1), kDefaultNntpPort);
  // Ports are 32-bit integers in the account settings; anything wider is not a number.
  account.port = port >= std::numeric_limits<int>::min() && port <= std::numeric_limits<int>::max()
                     ? static_cast<int>(port)
                     : kDefaultNntpPort;
  return account;
}

}  // namespace orvane::nntp
