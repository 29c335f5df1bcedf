// TIniStateSection: the StateSection of a per-server state file held open
// by a POP3 connection through TMyMemIniFile.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plugin/gateway/collector.h"
#include "plugin/gateway/state_section.h"
#include "plugin/settings/mymemini.h"

namespace orvane::gateway {

class TIniStateSection : public StateSection {
 public:
  // `ini` (may be null: no file open) is not owned; `section` is the server key.
  TIniStateSection(TMyMemIniFile* ini, std::string section)
      : ini_(ini), section_(std::move(section)) {}

  // Points the view at another open file, or at none once the connection
  // has saved and released it.
  void Reset(TMyMemIniFile* ini) { ini_ = ini; }

  bool IsOpen() const override { return ini_ != nullptr; }
  std::vector<std::string> KeyNames() const override;
  std::string ReadString(const std::string& key, const std::string& fallback) const override;
  void WriteString(const std::string& key, const std::string& value) override;
  void DeleteKey(const std::string& key) override;

 private:
  TMyMemIniFile* ini_;
  std::string section_;
};

// The "news.ini" of a host folder: data folder + folder identifier +
// "news.ini"; empty when the identifier names no real folder (it contains
// "!" or "#") or is empty.
std::string FolderNewsIniPath(const std::string& data_folder, const std::string& folder_id);

// Reads [General] "Server", "Port" and "Newsgroup" of a folder's news.ini;
// nothing when the path is empty or the file does not exist.
std::optional<NewsFolder> ReadNewsFolder(const std::string& news_ini_path);

}  // namespace orvane::gateway
