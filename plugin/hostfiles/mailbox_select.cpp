#include "plugin/hostfiles/mailbox_select.h"

#include "plugin/hostfiles/mailbox_folders.h"
#include "plugin/hostfiles/news_account.h"

namespace orvane {

std::string SelectFirstNewsMailbox(const THostAccess& host, int gatewayPort) {
  const std::string dataFolder = host.DataFolder();
  for (const std::string& name : ListMailboxFolders(dataFolder)) {
    const std::string mailbox = MailboxIdentifier(name);
    if (!IsNewsMailbox(dataFolder, mailbox, gatewayPort)) continue;
    host.SetCurrentMailbox(mailbox);
    // The host's message list does not follow a change of mailbox made from
    // outside until it is told to.
    host.ShowCurrentMailbox();
    return mailbox;
  }
  return {};
}

}  // namespace orvane
