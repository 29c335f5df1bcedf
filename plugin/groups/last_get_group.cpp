/*
 * Reads and writes the last group-fetch time in the state-file section of the normalised server
 * key, so both functions address the same entry.
 */
#include "plugin/groups/last_get_group.h"

#include "plugin/settings/mymemini.h"
#include "plugin/settings/server_paths.h"

namespace orvane::groups {

std::string ReadLastGetGroup(std::string_view serverKey) {
  const std::string key = ServerKey(serverKey);
  const TMyMemIniFile state(StateFilePath(key));
  return state.ReadString(key, kLastGetGroupKey);
}

plat::TStatus StoreLastGetGroup(std::string_view serverKey, std::string_view time, bool* stored) {
  if (stored) *stored = false;
  const std::string key = ServerKey(serverKey);
  TMyMemIniFile state(StateFilePath(key));
  // Another object has the file open, so skipping the write is no error: Ok is returned with
  // *stored left false.
  if (!state.IsExclusive()) return plat::TStatus::Ok();
  state.WriteString(key, kLastGetGroupKey, time);
  plat::TStatus written = state.UpdateFile();
  if (stored) *stored = written.ok();
  return written;
}

}  // namespace orvane::groups
