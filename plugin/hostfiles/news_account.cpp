#include "plugin/hostfiles/news_account.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "plugin/settings/mymemini.h"
#include "plugin/settings/server_paths.h"

namespace orvane {

namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The host's file system compares names without case; so does this test.
bool HasIniExtension(const std::filesystem::path& path) {
  return Lower(path.extension().string()) == ".ini";
}

std::string TrimmedBlanks(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ') ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
  return std::string(text.substr(begin, end - begin));
}

}  // namespace

bool IsNewsProfileFile(const std::string& iniPath, int gatewayPort) {
  TMyMemIniFile ini(iniPath);
  const std::string server = Lower(ini.ReadString("Account", "MailServer"));
  bool news = false;
  if (server == "localhost" && ini.ReadInteger("Account", "POP3Port", 110) == gatewayPort) {
    news = true;
  }
  // Built by appending: `":" + std::to_string(...)` makes GCC 12 warn
  // (-Wrestrict) about its own inlined string insert in optimised builds.
  std::string port_suffix(1, ':');
  port_suffix += std::to_string(gatewayPort);
  if (server == kAntivirusProxyHost &&
      ini.ReadString("Account", "UserID").find(port_suffix) != std::string::npos) {
    news = true;
  }
  return news;
}

bool IsNewsMailbox(std::string_view dataFolder, std::string_view mailbox, int gatewayPort) {
  const std::filesystem::path folder(TrimmedBlanks(dataFolder) + std::string(mailbox));
  std::error_code error;
  std::filesystem::directory_iterator it(folder, error);
  if (error) return false;
  for (const auto& entry : it) {
    if (!entry.is_regular_file(error) || !HasIniExtension(entry.path())) continue;
    if (IsNewsProfileFile(entry.path().string(), gatewayPort)) return true;
  }
  return false;
}

bool IsNewsFolder(std::string_view dataFolder, std::string_view folderId) {
  const std::string path = FolderNewsIniPath(dataFolder, folderId);
  if (path.empty()) return false;
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

}  // namespace orvane
