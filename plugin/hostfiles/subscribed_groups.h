// The newsgroups subscribed on a mailbox's news servers, as the per-server
// state files record them.
#pragma once

#include <string>
#include <vector>

#include "plugin/hostfiles/filter_rules.h"

namespace orvane {

// True when a key of a server's state section names a subscribed newsgroup:
// not a setting ("/UserID") and not a queued article request ("<...>").
bool IsSubscriptionKey(const std::string& key);

// The subscriptions of the servers, servers in the given order and each
// server's newsgroups in the order of its state file (the file of
// StateFilePath, the section named by the server key). A server whose file
// is missing adds nothing.
std::vector<TGroupSubscription> SubscribedGroups(const std::vector<std::string>& servers);

}  // namespace orvane
