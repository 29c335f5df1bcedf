// The time of a server's last group-list fetch: key "/LastGetGroup" in the
// server key's section of the per-server state file, "yymmdd hhnnss" or empty
// before the first fetch. It is the argument of the next NEWGROUPS.
#pragma once

#include <string>
#include <string_view>

#include "platform/status.h"

namespace orvane::groups {

inline constexpr const char* kLastGetGroupKey = "/LastGetGroup";

// The stored time of a server key ("host:port"; ":119" is added to a key
// without port); empty when none is stored.
std::string ReadLastGetGroup(std::string_view serverKey);

// Stores the time and writes the state file. Like every writer of a state
// file, it writes only when it is the file's only open object: while a poll
// has the file open, writing would overwrite the poll's read marks (or be
// overwritten by them). Then nothing is written and *stored (when given) is
// false; the status fails only when the write itself failed (old file intact).
plat::TStatus StoreLastGetGroup(std::string_view serverKey, std::string_view time,
                                bool* stored = nullptr);

}  // namespace orvane::groups
