// Subscribing a mailbox's news servers to newsgroups: the group book opened
// for a mailbox, and the folders, folder state files, server marks and
// sorting rules that the chosen groups get.
#pragma once

#include <string>
#include <vector>

namespace orvane {

// Shows the group book for `mailbox` (the subscribe command) on its news
// servers, the one of the current news folder first, and applies what the
// user added. Without a news server the book opens with nothing to apply.
void OpenGroupBook(const std::string& mailbox);

// Gives each entry (newsgroup + TAB + server key, as the group
// book returns them) its folder chain in the current mailbox, made through
// the host's folder tree, with a "news.ini" in the newsgroup's folder
// (asking with 65290 before replacing an existing one); then marks the last
// entry's server "/Modified" and rewrites the mailbox's sorting rules. A
// newsgroup whose name cannot become folders inside the mailbox is refused
// with message 65319: it makes no folder and its subscription key is
// removed again. With no entries only the sorting rules are rewritten.
// User-interface thread only.
void ApplySubscriptions(const std::vector<std::string>& entries);

// Makes sure the folder chain of `newsgroup` exists in the current mailbox,
// one level per dot-separated component, creating each missing level with
// the host's new-folder command and naming it through the folder tree's
// label edit. Leaves the newsgroup's folder as the host's current folder and
// returns its identifier as computed (mailbox + components, each ending with
// the separator). The caller has checked the name (IsSafeGroupFolderName).
std::string CreateGroupFolders(const std::string& newsgroup);

}  // namespace orvane
