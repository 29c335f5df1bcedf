/*
 * Gathers subscribed newsgroups across news servers: for each server in order, SubscribedGroups
 * opens its state file, reads the section named by the server, and pairs each key that
 * IsSubscriptionKey accepts with that server.
 */
#include "plugin/hostfiles/subscribed_groups.h"

#include "plugin/settings/mymemini.h"
#include "plugin/settings/server_paths.h"

namespace orvane {

bool IsSubscriptionKey(const std::string& key) {
  return !key.empty() && key[0] != '/' && key[0] != '<';
}

std::vector<TGroupSubscription> SubscribedGroups(const std::vector<std::string>& servers) {
  std::vector<TGroupSubscription> subscriptions;
  for (const std::string& server : servers) {
    const TMyMemIniFile state(StateFilePath(server));
    for (std::string& key : state.ReadSection(server)) {
      if (IsSubscriptionKey(key)) subscriptions.push_back({std::move(key), server});
    }
  }
  return subscriptions;
}

}  // namespace orvane
