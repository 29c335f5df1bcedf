/*
 * Decides whether a profile file or a whole mailbox is a news account of the gateway, and whether
 * a folder is a news folder. IsNewsMailbox runs IsNewsProfileFile over each *.ini file, and
 * IsNewsProfileFile uses NamesGatewayPort for antivirus-proxy profiles.
 */
#include "plugin/hostfiles/news_account.h"

#include <filesystem>
#include <system_error>

#include "plugin/hostfiles/mailbox_folders.h"
#include "plugin/settings/mymemini.h"
#include "plugin/settings/server_paths.h"
#include "plugin/strings/text_util.h"

namespace orvane {

bool NamesGatewayPort(std::string_view userId, int gatewayPort) {
  // Built by appending: `":" + std::to_string(...)` makes GCC 12 warn
  // (-Wrestrict) about its own inlined string insert in optimised builds.
  std::string port_suffix(1, ':');
  port_suffix += std::to_string(gatewayPort);
  return userId.find(port_suffix) != std::string_view::npos;
}

bool IsNewsProfileFile(const std::string& iniPath, int gatewayPort) {
  TMyMemIniFile ini(iniPath);
  const std::string server = strings::Lower(ini.ReadString("Account", "MailServer"));
  bool news = false;
  // A localhost profile without POP3Port counts as using 110, so it is a news account only when
  // the gateway port is 110.
  if (server == "localhost" && ini.ReadInteger("Account", "POP3Port", 110) == gatewayPort) {
    news = true;
  }
  if (server == kAntivirusProxyHost &&
      NamesGatewayPort(ini.ReadString("Account", "UserID"), gatewayPort)) {
    news = true;
  }
  return news;
}

bool IsNewsMailbox(std::string_view dataFolder, std::string_view mailbox, int gatewayPort) {
  const std::string folder = MailboxFolderPath(dataFolder, mailbox);
  for (const std::string& name : ListIniFiles(folder)) {
    if (IsNewsProfileFile(folder + name, gatewayPort)) return true;
  }
  return false;
}

bool IsNewsFolder(std::string_view dataFolder, std::string_view folderId) {
  const std::string path = FolderNewsIniPath(dataFolder, folderId);
  if (path.empty()) return false;
  std::error_code error;
  // A missing file or folder, or any other file system error, lands in `error` and yields false
  // rather than throwing.
  return std::filesystem::is_regular_file(path, error);
}

}  // namespace orvane
