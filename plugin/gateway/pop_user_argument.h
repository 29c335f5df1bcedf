// The news account named in a POP3 USER argument.
#pragma once

#include <string>
#include <string_view>

namespace orvane::gateway {

// An NNTP account: optional user, host and port.
struct PopUserArgument {
  std::string user;  // empty: no AUTHINFO is sent
  std::string host;  // empty: the argument named no server
  int port = 119;
};

// Parses [user "@"] host [":" port]. A user written in double quotes may
// itself contain "@" ("\"a@b\"@host:8119"). A port that is not a decimal
// number gives 119. Never fails: missing parts stay empty.
PopUserArgument ParsePopUserArgument(std::string_view arg);

}  // namespace orvane::gateway
