// The news servers that the host's mailboxes serve.
//
// A news profile names its server in [Account] UserID, the gateway's USER
// argument ([user "@"] host [":" port]). Servers are given as server keys:
// host + ":" + decimal port, the port always present (119 by default). A
// UserID without a host gives ":119", which matches no server.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// The server key of a UserID value.
std::string ServerKeyOfUserId(std::string_view userId);

// The server keys of the news profiles among the mailbox's "*.ini" files
// (dataFolder + mailbox, the mailbox an identifier ending with the
// separator), one per profile file, files in name order, the current
// profile's ([General] CurrProfile of "Mailbox.ini") first. A profile
// counts when its MailServer is "localhost" (any case) and its UserID is
// not empty; or when its MailServer is the antivirus proxy host and its
// UserID names the gateway port, the server then being the UserID's text
// before its first "/" (none without "/"). Entries are not de-duplicated.
// A missing folder gives an empty list.
std::vector<std::string> ListMailboxServers(std::string_view dataFolder, std::string_view mailbox,
                                            int gatewayPort);

// The server key in the UserID of the mailbox's current profile, read from
// that profile's file alone (its MailServer plays no part). Empty when
// "Mailbox.ini" or the current profile's file is missing, or when
// CurrProfile names no profile file.
std::string CurrentProfileServer(std::string_view dataFolder, std::string_view mailbox);

// The identifier of the mailbox one of whose news profiles serves
// `serverKey` (":119" appended when it has no ":"), compared exactly. When
// several do, the last in name order; empty when none does.
std::string FindMailboxForServer(std::string_view dataFolder, std::string_view serverKey,
                                 int gatewayPort);

}  // namespace orvane
