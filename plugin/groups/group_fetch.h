// Fetching a server's newsgroups for the group book: the full list, stored as
// the server's group file, or the groups created since the last fetch. Both
// run a TGetGroupThread and wait for it on the calling (user-interface)
// thread, which keeps handling its messages meanwhile.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/event.h"
#include "plugin/groups/get_group_thread.h"

namespace orvane::groups {

// What a fetch reports to and listens to; everything may be left empty.
struct TGroupFetchContext {
  // The status control of the group book: sets its text and repaints.
  TTextSink status;
  // The protocol log.
  TTextSink log;
  // "OrvaneProtocolAbortEvent": when set, the fetch stops at once and fails.
  plat::Event* abortEvent = nullptr;
  // Limit for connecting and for each wait for the server.
  int timeOutMs = 30000;
};

// The status text shown while the full list is sorted.
inline constexpr const char* kSortingGroupsText = "Now sorting all groups...";

// The group file of a server text (ParseServerSpec: optional user
// part, host, optional ":" port, default 119) in the plug-in's folder.
std::string GroupFilePath(std::string_view server);

// Fetches the server's full list with LIST, with the account's stored user
// name and password. On success the names are sorted (status "Now sorting all
// groups...") and replace the group file; only once the file is saved is the
// server's DATE reply stored as "/LastGetGroup" (the UTC time when DATE
// failed). A failed fetch, or a group file that cannot be written, changes
// neither. "/LastGetGroup" is written only while no one else (a poll) has the
// per-server state file open, so that neither overwrites the other's changes.
// True when the list was stored and holds at least one group.
bool GetAllGroups(std::string_view server, const TGroupFetchContext& context);

// Fetches the groups created since the stored "/LastGetGroup" with NEWGROUPS
// and appends them to `newGroups`; the group file is not touched. On success
// "/LastGetGroup" becomes the server's DATE reply of this fetch (the UTC time
// when DATE failed): groups made while the list came are offered again rather
// than missed. True when the fetch succeeded and
// found at least one group.
bool GetNewGroups(std::string_view server, std::vector<std::string>& newGroups,
                  const TGroupFetchContext& context);

}  // namespace orvane::groups
