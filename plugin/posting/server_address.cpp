#include "plugin/posting/server_address.h"

#include <charconv>

#include "plugin/posting/text_util.h"

namespace orvane::posting {

TServerAddress ParseServerSpec(std::string_view value) {
  std::string_view rest = value;
  if (!rest.empty() && rest[0] == '"') {
    rest.remove_prefix(1);
    std::size_t quote = rest.find('"');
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
  std::string port = Trim(rest.substr(colon + 1));
  int number = 0;
  auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), number);
  // The whole trimmed port text must be a number in range, so "563x", "0" or "70000" leave the
  // default 119.
  if (error == std::errc() && end == port.data() + port.size() && number > 0 && number <= 65535) {
    address.port = number;
  }
  return address;
}

std::string ServerKeyOf(const TServerAddress& address) {
  return address.host + ":" + std::to_string(address.port);
}

}  // namespace orvane::posting
