// Subscribing newsgroups of the current mailbox: each entry is a newsgroup,
// a TAB and the server key it is read from. Makes each newsgroup's folder
// with its "news.ini" and rewrites the mailbox's sorting rules.
#pragma once

#include <string>
#include <vector>

namespace orvane {

void ApplySubscriptions(const std::vector<std::string>& entries);

}  // namespace orvane
