// Selecting in the host an article it already holds, named by a reference
// from a news link or a reply command.
#pragma once

#include <string>
#include <string_view>

#include "plugin/hostfiles/host_access.h"

namespace orvane {

// The search key of a reference: the reference is enclosed in "<" and ">"
// unless it begins with "<"; when the text between its first "<" and the next
// ">" is a decimal number, the key is that number (an article number),
// otherwise the enclosed reference (a Message-Id).
std::string ArticleKey(std::string_view reference);

// Searches the folders of the current mailbox, nearest to the current folder
// first (ArticleSearchFolders), in their "folder.idx" (FindInFolderIndex) and
// selects the first message found with the host's select-mail function.
// True when one was found and selected; false leaves the host as it was.
bool OpenArticle(const THostAccess& host, std::string_view reference);

}  // namespace orvane
