// The news account being created: the values the user enters, what they
// become in the host's mailbox settings, and the defaults offered from the
// mailboxes that exist.
//
// A news account is a host mailbox whose POP3 server is the gateway; its
// POP3 user name names the NNTP server ([user "@"] host [":" port]), as the
// gateway's USER command reads it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// The NNTP port a news server has unless another is given.
inline constexpr std::string_view kDefaultNntpPortText = "119";

// What a news link asks an account creation for: "host[:port][/targets]".
struct TAccountTarget {
  std::string server;   // the text before the first ":" (all of it without ":")
  std::string port;     // the text after the first ":", empty without ":"
  std::string pending;  // the "/"-separated targets to open afterwards
};
TAccountTarget SplitAccountTarget(std::string_view target);

// The port field's rule: a text that is a decimal integer stays; anything
// else becomes "119". The range is not checked.
std::string CheckedPortText(std::string_view text);

// The values of the account dialog, each trimmed.
struct TNewAccount {
  std::string MailboxName;  // the server host; also the host's mailbox name
  std::string UserID;       // the server text, ":" + port when the port is not "119"
  std::string YourName;
  std::string MailAddress;
  std::string SMTPServer;
  std::string Port;
  std::string UserName;  // NNTP user name, may be empty
  std::string Password;  // NNTP password as typed
};

// The server text of the account (its per-server state file and section):
// the server, and ":" + port unless the port is exactly "119".
std::string AccountServerText(std::string_view server, std::string_view port);

// The POP3 user name of the account: the server text alone without an NNTP
// user name; user + "@" + server; or, when the user name itself contains
// "@", the user name in double quotes + "@" + server.
std::string AccountPopUserName(std::string_view serverText, std::string_view userName);

// The dialog's offers from the existing mailboxes.
struct TAccountOffers {
  std::vector<std::string> names;      // [Account] YourName
  std::vector<std::string> addresses;  // [Account] MailAddress
  std::vector<std::string> smtp;       // [Account] SMTPServer
};

// Drops empty texts and every text equal (case-sensitive) to an earlier one;
// the first occurrence keeps its place.
std::vector<std::string> DistinctOffers(const std::vector<std::string>& texts);

// The [Account] values of every "*.ini" file of every mailbox of the data
// folder (mailboxes and files in name order), each list made distinct.
TAccountOffers ReadAccountOffers(std::string_view dataFolder);

}  // namespace orvane
