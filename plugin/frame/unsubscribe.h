// Offering to end the subscriptions of a news folder that the user is
// deleting in the host.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// One news folder found under the folder being deleted.
struct TNewsFolderEntry {
  std::string serverKey;  // Server + ":" + Port of its news.ini
  std::string newsgroup;
};

// The news folders at and below `directory` (the folder's own directory
// first, then the ones below, depth first), read from their news.ini.
std::vector<TNewsFolderEntry> CollectNewsFolders(const std::string& directory);

// The confirmation text for these newsgroups: the unsubscribe message with
// the names joined by ","; while it has 241 characters or more, the list
// loses its last name and ends with "..." instead.
std::string UnsubscribePrompt(const std::vector<std::string>& newsgroups);

// Deletes each entry's newsgroup key from its server's state file; entries
// of the same server in a row share one open file.
void EndSubscriptions(const std::vector<TNewsFolderEntry>& entries);

// The whole offer for a host folder identifier: finds its news folders, asks
// the user (owner: the host main window) and, on Yes, ends the
// subscriptions. Does nothing without a news folder or host binding.
void OfferUnsubscribe(std::string_view folderId);

}  // namespace orvane
