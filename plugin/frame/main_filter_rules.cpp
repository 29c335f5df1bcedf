// TOrvaneMain's sorting rules: the rule file of plugin/hostfiles written for
// the current mailbox, and the host's filter manager made to load it.
#include "platform/message_queue.h"
#include "plugin/frame/host_access_binding.h"
#include "plugin/frame/host_pause.h"
#include "plugin/frame/orvane_main.h"
#include "plugin/frame/velmo_api_binding.h"
#include "plugin/hostfiles/filter_rules.h"
#include "plugin/hostfiles/rule_folder.h"
#include "plugin/hostfiles/subscribed_groups.h"
#include "plugin/strings/unique_message.h"

namespace orvane {

plat::TStatus TOrvaneMain::RewriteFilterRules() {
  const THostAccess host = BindHostAccess();
  const std::string mailbox = host.CurrentMailbox();
  std::string path;
  std::vector<std::string> lines;
  plat::TStatus status = BuildFilterFile(
      host.DataFolder(), mailbox, SubscribedGroups(ListMailboxServers(mailbox)), path, lines);
  if (!status.ok()) return status;
  // Saved twice, the host's messages handled after each save: this is how
  // the host reliably sees the new file before its filter manager opens.
  for (int save = 0; save < 2; ++save) {
    status = SaveFilterLines(path, lines);
    if (!status.ok()) return status;
    PauseHandlingMessages(kHostPause);
  }
  // The filter manager loads the file when it opens; the host-dialog step 1
  // presses its first button, which closes it.
  const TVelmoApi& api = HostApi();
  if (api.VMA_Command) api.VMA_Command(HostWindows().main, "FilteringMgr");
  PauseHandlingMessages(kHostPause);
  SetHostDialogState(kHostDialogCloseFilterManager);
  if (const int command = HostDialogStepCommand(); command != 0) {
    plat::PostMessage(HostWindows().main, plat::kWmCommand, static_cast<plat::WParam>(command), 0);
  }
  PauseHandlingMessages(kHostPause);
  return plat::TStatus::Ok();
}

std::string TOrvaneMain::FindRuleFolder(const std::string& newsgroup) const {
  const THostAccess host = BindHostAccess();
  return orvane::FindRuleFolder(host.DataFolder(), host.CurrentMailbox(), newsgroup);
}

std::string TOrvaneMain::DefaultGroupFolder(const std::string& newsgroup) const {
  return orvane::DefaultGroupFolder(BindHostAccess().CurrentMailbox(), newsgroup);
}

}  // namespace orvane
