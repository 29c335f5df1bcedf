// Recognising the host's news accounts and news folders.
//
// A news account is an ordinary host mailbox whose POP3 settings point at
// the plug-in's local gateway; a news folder is a host folder with a
// "news.ini". Nothing here writes the host's files.
#pragma once

#include <string>
#include <string_view>

namespace orvane {

// The fixed host name through which one antivirus product relays POP3; a
// mailbox addressed to it is a news account when its user name names the
// gateway's port (":" + port).
inline constexpr std::string_view kAntivirusProxyHost = "pop3proxy.antivirus.local";

// True when `userId` contains ":" + decimal `gatewayPort`: the form in which
// a mailbox addressed to kAntivirusProxyHost names the gateway.
bool NamesGatewayPort(std::string_view userId, int gatewayPort);

// The news-account test for one mailbox settings file: [Account] MailServer
// (lower-cased) is "localhost" and POP3Port (default 110) equals
// `gatewayPort`, or MailServer is kAntivirusProxyHost and UserID contains
// ":" + decimal `gatewayPort`.
bool IsNewsProfileFile(const std::string& iniPath, int gatewayPort);

// True when any "*.ini" file in dataFolder + mailbox (a mailbox identifier,
// ending with the path separator) passes the news-account test; the files
// are tried in name order and the first match ends the scan. A missing
// folder gives false.
bool IsNewsMailbox(std::string_view dataFolder, std::string_view mailbox, int gatewayPort);

// True when the folder's "news.ini" (dataFolder + folderId + "news.ini")
// exists; a folder identifier containing "#" has none.
bool IsNewsFolder(std::string_view dataFolder, std::string_view folderId);

}  // namespace orvane
