/*
 * Turns the account dialog's input and a news link's target into the texts the host's mailbox
 * settings hold, and gathers default values from the existing mailboxes. SplitAccountTarget breaks
 * a target apart. CheckedPortText and AccountServerText give the server text, and
 * AccountPopUserName builds the POP3 user name from it. ReadAccountOffers collects every profile's
 * values and de-duplicates each list.
 */
#include "plugin/hostfiles/newaccount.h"

#include <algorithm>

#include "plugin/hostfiles/mailbox_folders.h"
#include "plugin/settings/mymemini.h"
#include "plugin/strings/text_util.h"

namespace orvane {

namespace {

constexpr std::string_view kAccountSection = "Account";

bool IsDecimalInteger(std::string_view text) {
  // With a single fallback, the text "-1" would look like no number. It returns -1, equal to
  // kNone, but it also differs from kOther, so it still counts as a number.
  constexpr std::int64_t kNone = -1;
  constexpr std::int64_t kOther = -2;
  // Two fallbacks tell a number that happens to equal one from no number.
  return strings::ToInt(text, kNone) != kNone || strings::ToInt(text, kOther) != kOther;
}

}  // namespace

TAccountTarget SplitAccountTarget(std::string_view target) {
  TAccountTarget result;
  const std::size_t slash = target.find('/');
  if (slash != std::string_view::npos) {
    // Only the first "/" splits. "host:563/a/b" gives pending "a/b", server "host" and port "563".
    result.pending = std::string(target.substr(slash + 1));
    target = target.substr(0, slash);
  }
  const std::size_t colon = target.find(':');
  if (colon == std::string_view::npos) {
    result.server = std::string(target);
  } else {
    result.server = std::string(target.substr(0, colon));
    result.port = std::string(target.substr(colon + 1));
  }
  return result;
}

std::string CheckedPortText(std::string_view text) {
  return IsDecimalInteger(text) ? std::string(text) : std::string(kDefaultNntpPortText);
}

std::string AccountServerText(std::string_view server, std::string_view port) {
  std::string text(server);
  // The comparison is textual, so a port typed as "0119" still gets ":0119" appended.
  if (port != kDefaultNntpPortText) {
    text += ':';
    text += port;
  }
  return text;
}

std::string AccountPopUserName(std::string_view serverText, std::string_view userName) {
  if (userName.empty()) return std::string(serverText);
  std::string text;
  if (userName.find('@') == std::string_view::npos) {
    text = std::string(userName);
  } else {
    // Quoting keeps the user name's own "@" from being read as the separator before the server.
    // User "a@b" on server "host" gives "\"a@b\"@host".
    text = "\"" + std::string(userName) + "\"";
  }
  return text + "@" + std::string(serverText);
}

std::vector<std::string> DistinctOffers(const std::vector<std::string>& texts) {
  std::vector<std::string> result;
  for (const std::string& text : texts) {
    if (text.empty()) continue;
    if (std::find(result.begin(), result.end(), text) != result.end()) continue;
    result.push_back(text);
  }
  return result;
}

TAccountOffers ReadAccountOffers(std::string_view dataFolder) {
  TAccountOffers offers;
  for (const std::string& name : ListMailboxFolders(dataFolder)) {
    const std::string folder = MailboxFolderPath(dataFolder, MailboxIdentifier(name));
    for (const std::string& file : ListIniFiles(folder)) {
      const TMyMemIniFile ini(folder + file);
      offers.names.push_back(ini.ReadString(kAccountSection, "YourName"));
      offers.addresses.push_back(ini.ReadString(kAccountSection, "MailAddress"));
      offers.smtp.push_back(ini.ReadString(kAccountSection, "SMTPServer"));
    }
  }
  offers.names = DistinctOffers(offers.names);
  offers.addresses = DistinctOffers(offers.addresses);
  offers.smtp = DistinctOffers(offers.smtp);
  return offers;
}

}  // namespace orvane
