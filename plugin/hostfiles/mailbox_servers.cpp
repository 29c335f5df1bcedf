#include "plugin/hostfiles/mailbox_servers.h"

#include <algorithm>
#include <optional>

#include "plugin/hostfiles/mailbox_folders.h"
#include "plugin/hostfiles/mailbox_profiles.h"
#include "plugin/hostfiles/news_account.h"
#include "plugin/nntp/server_address.h"
#include "plugin/settings/mymemini.h"
#include "plugin/settings/server_paths.h"
#include "plugin/strings/text_util.h"

namespace orvane {

namespace {

// One news server found in a mailbox, with the profile file that names it.
struct TProfileServer {
  std::string file;
  std::string key;
};

}  // namespace

std::string ServerKeyOfUserId(std::string_view userId) {
  const nntp::PopUserArgument account = nntp::ParsePopUserArgument(userId);
  std::string key = account.host;
  key += ':';
  key += std::to_string(account.port);
  return key;
}

std::vector<std::string> ListMailboxServers(std::string_view dataFolder, std::string_view mailbox,
                                            int gatewayPort) {
  const std::string folder = MailboxFolderPath(dataFolder, mailbox);
  int currentProfile = 0;
  std::vector<TProfileServer> found;
  for (const std::string& name : ListIniFiles(folder)) {
    const TMyMemIniFile ini(folder + name);
    if (strings::EqualsNoCase(name, kMailboxIniName)) {
      currentProfile = ini.ReadInteger("General", "CurrProfile", 0);
    }
    const std::string server = strings::Lower(ini.ReadString("Account", "MailServer"));
    const std::string userId = ini.ReadString("Account", "UserID");
    if (server == "localhost") {
      // Any local POP3 mailbox counts here, whatever its port.
      if (!userId.empty()) found.push_back({name, ServerKeyOfUserId(userId)});
    } else if (server == kAntivirusProxyHost && NamesGatewayPort(userId, gatewayPort)) {
      // The gateway's USER argument, then "/" and the proxied POP3 server.
      const size_t slash = userId.find('/');
      if (slash != std::string::npos && slash > 0) {
        found.push_back({name, ServerKeyOfUserId(std::string_view(userId).substr(0, slash))});
      }
    }
  }

  // The current profile is found by its file, not by its position among
  // the news profiles: profiles that are no news accounts, and the order in
  // which a file system lists the files, would otherwise put another
  // profile's server first.
  const std::string currentFile = ProfileFileName(currentProfile);
  const auto current = std::find_if(found.begin(), found.end(), [&](const TProfileServer& s) {
    return strings::EqualsNoCase(s.file, currentFile);
  });
  if (current != found.end()) std::rotate(found.begin(), current, current + 1);

  std::vector<std::string> keys;
  keys.reserve(found.size());
  for (TProfileServer& s : found) keys.push_back(std::move(s.key));
  return keys;
}

std::string CurrentProfileServer(std::string_view dataFolder, std::string_view mailbox) {
  const std::optional<std::string> userId =
      ReadCurrentProfileValue(dataFolder, mailbox, "Account", "UserID");
  return userId ? ServerKeyOfUserId(*userId) : std::string();
}

std::string FindMailboxForServer(std::string_view dataFolder, std::string_view serverKey,
                                 int gatewayPort) {
  const std::string key = ServerKey(serverKey);
  std::string candidate;
  for (const std::string& name : ListMailboxFolders(dataFolder)) {
    const std::string mailbox = MailboxIdentifier(name);
    const std::vector<std::string> servers = ListMailboxServers(dataFolder, mailbox, gatewayPort);
    // Every mailbox is looked at: the last one in name order that serves
    // the server is the answer.
    if (std::find(servers.begin(), servers.end(), key) != servers.end()) candidate = mailbox;
  }
  return candidate;
}

}  // namespace orvane
