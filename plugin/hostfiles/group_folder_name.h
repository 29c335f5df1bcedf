// Whether a newsgroup name, which comes from the network, can become a chain
// of folders inside a mailbox.
//
// Each dot-separated component becomes one folder name below the mailbox's
// folder. A name that could reach outside it (an empty component from "..",
// a leading or trailing dot, a path separator, a drive), or that the file
// system refuses or treats specially (the characters \ / : * ? " < > |,
// control characters, a device name such as "con" or "lpt1", a trailing
// blank, a component too long for a folder name) must create nothing.
#pragma once

#include <cstddef>
#include <string_view>

namespace orvane {

// The longest folder name a component may give.
inline constexpr std::size_t kMaxFolderComponentChars = 200;

// True when every component of `newsgroup` is a safe folder name.
bool IsSafeGroupFolderName(std::string_view newsgroup);

}  // namespace orvane
