// TOrvaneMain's look-ups of the host's mailboxes: the host's functions and
// the gateway port handed to the look-ups of plugin/hostfiles.
#include "plugin/frame/host_access_binding.h"
#include "plugin/frame/orvane_main.h"
#include "plugin/hostfiles/mail_address.h"
#include "plugin/hostfiles/mailbox_folders.h"
#include "plugin/hostfiles/mailbox_select.h"
#include "plugin/hostfiles/mailbox_servers.h"
#include "plugin/hostfiles/news_account.h"

namespace orvane {

// Each method binds the host access afresh and hands the host's data folder, or the whole access,
// to the free function of the same name in plugin/hostfiles.
std::vector<std::string> TOrvaneMain::ListMailboxFolders() const {
  return orvane::ListMailboxFolders(BindHostAccess().DataFolder());
}

// Passes settings_.Pop3 as the gateway port; the hooks pass kDefaultGatewayPort instead when there
// is no main object.
bool TOrvaneMain::IsNewsMailbox(const std::string& mailbox) const {
  return orvane::IsNewsMailbox(BindHostAccess().DataFolder(), mailbox, settings_.Pop3);
}

std::vector<std::string> TOrvaneMain::ListMailboxServers(const std::string& mailbox) const {
  return orvane::ListMailboxServers(BindHostAccess().DataFolder(), mailbox, settings_.Pop3);
}

// Needs no port: only the data folder and the mailbox name go to the look-up.
std::string TOrvaneMain::CurrentProfileServer(const std::string& mailbox) const {
  return orvane::CurrentProfileServer(BindHostAccess().DataFolder(), mailbox);
}

std::string TOrvaneMain::CurrentMailAddress() const {
  return orvane::CurrentMailAddress(BindHostAccess());
}

// Gets the whole access rather than only the data folder, so the selection has the host's
// functions to work with.
std::string TOrvaneMain::SelectFirstNewsMailbox() {
  return orvane::SelectFirstNewsMailbox(BindHostAccess(), settings_.Pop3);
}

std::string TOrvaneMain::FindMailboxForServer(const std::string& serverKey) const {
  return orvane::FindMailboxForServer(BindHostAccess().DataFolder(), serverKey, settings_.Pop3);
}

bool TOrvaneMain::IsNewsFolder(const std::string& folder) const {
  return orvane::IsNewsFolder(BindHostAccess().DataFolder(), folder);
}

}  // namespace orvane
