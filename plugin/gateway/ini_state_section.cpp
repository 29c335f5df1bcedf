/*
 * Implements the state-section view over an open ini file, where every access goes to the one
 * server section. A null file makes reads return empty or the fallback and writes do nothing. It
 * also finds and reads a host folder's news.ini.
 */
#include "plugin/gateway/ini_state_section.h"

#include "platform/files.h"
#include "plugin/settings/server_paths.h"

namespace orvane::gateway {

std::vector<std::string> TIniStateSection::KeyNames() const {
  if (!ini_) return {};
  return ini_->ReadSection(section_);
}

std::string TIniStateSection::ReadString(const std::string& key,
                                         const std::string& fallback) const {
  // The key's existence is checked first, so a missing key yields exactly the given fallback.
  if (!ini_ || !ini_->ValueExists(section_, key)) return fallback;
  return ini_->ReadString(section_, key, fallback);
}

void TIniStateSection::WriteString(const std::string& key, const std::string& value) {
  if (ini_) ini_->WriteString(section_, key, value);
}

void TIniStateSection::DeleteKey(const std::string& key) {
  if (ini_) ini_->DeleteKey(section_, key);
}

std::string FolderNewsIniPath(const std::string& data_folder, const std::string& folder_id) {
  // Beyond the general rule ("#": no news.ini), the collection reads no
  // folder whose identifier holds "!" (the host's own folders).
  if (folder_id.empty() || folder_id.find('!') != std::string::npos) return {};
  return ::FolderNewsIniPath(data_folder, folder_id);
}

std::optional<NewsFolder> ReadNewsFolder(const std::string& news_ini_path) {
  // A missing file yields nothing rather than a folder of empty values, so the caller can tell the
  // two apart.
  if (news_ini_path.empty() || !plat::FileExists(news_ini_path)) return std::nullopt;
  TMyMemIniFile ini(news_ini_path);
  NewsFolder folder;
  folder.server = ini.ReadString("General", "Server");
  folder.port = ini.ReadString("General", "Port");
  folder.newsgroup = ini.ReadString("General", "Newsgroup");
  return folder;
}

}  // namespace orvane::gateway
