// ParseServerSpec: host and port of a server text, the text that
// names an NNTP server in "X-Orvane-Server" headers and POP3 user names:
// an optional display name in double quotes, an optional user part ending in
// "@" (a quoted user name may itself contain "@"), the host, and an optional
// ":" with the port (default 119).
#pragma once

#include <string>
#include <string_view>

namespace orvane::posting {

inline constexpr int kDefaultNntpPort = 119;

struct TServerAddress {
  std::string host;  // trimmed; empty when the text names no host
  int port = kDefaultNntpPort;
};

// Parses a server text:
//  1. a leading double quote and everything up to and including the next
//     double quote are dropped (the whole text when there is no second one);
//  2. everything up to and including the first remaining "@" is dropped;
//  3. with a ":" left, host = trimmed text before it and port = the trimmed
//     text after it read as a decimal number (119 when it is none, or not in
//     1..65535); without, host = the trimmed text and port = 119.
TServerAddress ParseServerSpec(std::string_view value);

// The server key of an address: host, ":" and the port in decimal.
std::string ServerKeyOf(const TServerAddress& address);

}  // namespace orvane::posting
