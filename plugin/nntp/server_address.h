// The texts that name an NNTP server, and their parsers. Both grammars read
// an optional user part ending in "@" (a user name in double quotes may
// itself contain "@"), the host, and an optional ":" with the port (default
// 119); they differ in what they keep and in how they treat a bad port, and
// each keeps the behaviour its callers and stored texts rely on.
//
//  - ParseServerSpec reads the server text of "X-Orvane-Server" headers and
//    of the commands that name a server: only host and port.
//  - ParsePopUserArgument reads the POP3 user name of a news account (the
//    gateway's USER argument and the host's stored account): user, host and
//    port.
#pragma once

#include <string>
#include <string_view>

namespace orvane::nntp {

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

// An NNTP account named by a POP3 user name: optional user, host and port.
struct PopUserArgument {
  std::string user;  // empty: no AUTHINFO is sent
  std::string host;  // empty: the argument named no server
  int port = kDefaultNntpPort;
};

// Parses [user "@"] host [":" port]. A user written in double quotes may
// itself contain "@" ("\"a@b\"@host:8119"). A port that is not a decimal
// number (or does not fit 32 bits) gives 119; any other number is kept as it
// is. Never fails: missing parts stay empty.
PopUserArgument ParsePopUserArgument(std::string_view arg);

}  // namespace orvane::nntp
