/*
 * Runs group fetches for the group book on the calling thread. RunFetch loads the server's stored
 * credentials, takes one TGetGroupThread through set-up, Resume and WaitFor, and hands back the
 * names and the raw DATE reply. GetAllGroups and GetNewGroups then decide what is saved. Storage
 * failures are reported as "!!! " log lines.
 */
#include "plugin/groups/group_fetch.h"

#include <optional>

#include "plugin/groups/group_time.h"
#include "plugin/groups/last_get_group.h"
#include "plugin/nntp/server_address.h"
#include "plugin/settings/group_file.h"
#include "plugin/settings/password_cipher.h"
#include "plugin/settings/settings_path.h"

namespace orvane::groups {
namespace {

using nntp::ParseServerSpec;
using nntp::ServerKeyOf;
using nntp::TServerAddress;

// Every report goes through here, since each sink in the context may be empty.
void Report(const TTextSink& sink, const std::string& text) {
  if (sink) sink(text);
}

// Runs one fetch to its end. Empty when it failed; otherwise the names and
// the thread's time field.
struct TFetched {
  std::vector<std::string> groups;
  std::string time;
};

std::optional<TFetched> RunFetch(const TServerAddress& address, bool listAll,
                                 const std::string& time, const TGroupFetchContext& context) {
  // A server text without a host fails before any credentials are loaded or any connection is
  // tried.
  if (address.host.empty()) return std::nullopt;
  std::string user, password;
  if (plat::TStatus loaded = LoadServerCredentials(ServerKeyOf(address), user, password);
      !loaded.ok()) {
    Report(context.log, "!!! " + loaded.message());
    return std::nullopt;
  }
  TGetGroupThread thread(address.host, address.port, user, password, listAll, context.timeOutMs);
  thread.SetStatusControl(context.status);
  thread.SetLogOutput(context.log);
  thread.SetAbortEvent(context.abortEvent);
  thread.SetTime(time);
  if (!thread.Resume()) return std::nullopt;
  thread.WaitFor();
  if (thread.Result() != 0) return std::nullopt;
  // TakeGroups moves the names out; Time() is still the server's raw DATE reply, formatted by the
  // callers.
  return TFetched{thread.TakeGroups(), thread.Time()};
}

void StoreTime(const std::string& serverKey, const std::string& time,
               const TGroupFetchContext& context) {
  // A failed store is only logged, and the caller's result still depends on the names alone.
  if (plat::TStatus stored = StoreLastGetGroup(serverKey, time); !stored.ok()) {
    Report(context.log, "!!! " + stored.message());
  }
}

}  // namespace

std::string GroupFilePath(std::string_view server) {
  const TServerAddress address = ParseServerSpec(server);
  return GroupFilePath(SettingsFolder(), address.host, address.port);
}

bool GetAllGroups(std::string_view server, const TGroupFetchContext& context) {
  const TServerAddress address = ParseServerSpec(server);
  // LIST takes no time argument, so an empty one is passed.
  std::optional<TFetched> fetched = RunFetch(address, true, std::string(), context);
  if (!fetched) return false;
  Report(context.status, kSortingGroupsText);
  SortGroupNames(fetched->groups);
  if (plat::TStatus saved = SaveGroupFile(GroupFilePath(server), fetched->groups); !saved.ok()) {
    // The time stays with the list it belongs to: without the new list,
    // NEWGROUPS must still start from the old one.
    Report(context.log, "!!! " + saved.message());
    return false;
  }
  StoreTime(ServerKeyOf(address), FormatGroupTime(fetched->time), context);
  // A list that was stored but is empty still returns false.
  return !fetched->groups.empty();
}

bool GetNewGroups(std::string_view server, std::vector<std::string>& newGroups,
                  const TGroupFetchContext& context) {
  const TServerAddress address = ParseServerSpec(server);
  const std::string serverKey = ServerKeyOf(address);
  std::optional<TFetched> fetched = RunFetch(address, false, ReadLastGetGroup(serverKey), context);
  if (!fetched) return false;
  // The time is stored on every successful fetch, also one that found no groups, so the next check
  // starts from this fetch's DATE.
  StoreTime(serverKey, FormatGroupTime(fetched->time), context);
  // The names are appended, so earlier contents of newGroups are kept.
  newGroups.insert(newGroups.end(), fetched->groups.begin(), fetched->groups.end());
  return !fetched->groups.empty();
}

}  // namespace orvane::groups
