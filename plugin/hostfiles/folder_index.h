// Looking up a message in a host folder's own message index, "folder.idx".
//
// The host keeps one "folder.idx" per folder: a first line beginning with
// "2." (the format version this reader knows), then one record per message,
// fields separated by the byte 0x01. The reader uses field 1 (between the
// first and the second 0x01: the message's key within the folder) and
// field 6 (everything after the sixth 0x01, which begins with the message's
// Message-Id). Nothing here writes the file.
#pragma once

#include <string>
#include <string_view>

#include "plugin/hostfiles/host_access.h"

namespace orvane {

// True when `key` is a decimal article number (digits only, at least one).
bool IsArticleNumberKey(std::string_view key);

// The key, within the folder, of the message that `key` names, or "" when the
// folder's index does not list it. `folder` is the folder's absolute path
// (the host's data folder + the folder identifier, ending with the path
// separator). A Message-Id key (angle brackets included) is matched against
// the start of each record's field 6, case-sensitively. An article-number key
// is matched against the Xref header lines of the folder's messages (asked of
// the host record by record): the number written after the folder's
// newsgroup and ":". The folder path is shown in the host's status bar while
// the index is read. A folder without "folder.idx", or whose index has
// another version, gives "".
std::string FindInFolderIndex(const THostAccess& host, const std::string& folder,
                              std::string_view key);

}  // namespace orvane
