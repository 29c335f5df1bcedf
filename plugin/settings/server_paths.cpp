/*
 * Derives the server key and the per-server state file name from a server text. Also finds a host
 * folder's news.ini and the newsgroup it names.
 */
#include "plugin/settings/server_paths.h"

#include "platform/files.h"
#include "plugin/settings/mymemini.h"
#include "plugin/settings/settings_path.h"

std::string ServerKey(std::string_view server) {
  std::string key(server);
  if (key.find(':') == std::string::npos) key += ":119";
  return key;
}

std::string StateFileName(std::string_view server) {
  const std::string key = ServerKey(server);
  // ServerKey guarantees a ":", so colon is never npos. For "news.example.org:563", host and port
  // join with no separator into "Orvane_news.example.org563.ini".
  const size_t colon = key.find(':');
  return "Orvane_" + key.substr(0, colon) + key.substr(colon + 1) + ".ini";
}

std::string StateFilePath(std::string_view server) {
  return SettingsFolder() + StateFileName(server);
}

std::string FolderNewsIniPath(std::string_view dataFolder, std::string_view folderId) {
  if (folderId.find('#') != std::string_view::npos) return {};
  std::string path(dataFolder);
  // The parts are joined as given, with no separator added between them.
  path.append(folderId).append("news.ini");
  return path;
}

std::string FolderNewsgroup(std::string_view dataFolder, std::string_view folderId) {
  const std::string path = FolderNewsIniPath(dataFolder, folderId);
  if (path.empty() || !plat::FileExists(path)) return {};
  TMyMemIniFile ini(path);
  return ini.ReadString("General", "Newsgroup");
}
