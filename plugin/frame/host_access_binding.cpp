/*
 * Builds a THostAccess whose members wrap the host's bound functions and windows, so the look-ups
 * in plugin/hostfiles reach the host only through it. Whether a member is set is decided once, at
 * binding, by whether the host gave that function. The mailbox refresh is always set and looks for
 * the message-list window only when it is called.
 */
#include "plugin/frame/host_access_binding.h"

#include "platform/message_queue.h"
#include "platform/types.h"
#include "plugin/frame/orvaneglobal.h"
#include "plugin/frame/velmo_api_binding.h"

namespace orvane {

namespace {

// The host's timer message that makes the message list show the current
// mailbox after it was changed from outside.
constexpr plat::WParam kShowMailboxTimer = 2350;

}  // namespace

THostAccess BindHostAccess() {
  // The lambdas keep a reference to this object and read the function pointer on each call, so the
  // object must outlive the returned access.
  const TVelmoApi& api = HostApi();
  THostAccess host;
  if (api.VMA_GetDataFolder) host.dataFolder = [&api] { return HostText(api.VMA_GetDataFolder); };
  if (api.VMA_GetCurrentMailBox) {
    host.currentMailbox = [&api] { return HostText(api.VMA_GetCurrentMailBox); };
  }
  if (api.VMA_GetCurrentFolder) {
    host.currentFolder = [&api] { return HostText(api.VMA_GetCurrentFolder); };
  }
  if (api.VMA_SetCurrentMailBox) {
    host.setCurrentMailbox = [&api](const std::string& mailbox) {
      return api.VMA_SetCurrentMailBox(mailbox.c_str()) != 0;
    };
  }
  host.showCurrentMailbox = [] {
    if (HostWindows().messageList != 0) {
      plat::SendMessage(HostWindows().messageList, plat::kWmTimer, kShowMailboxTimer, 0);
    }
  };
  if (api.VMA_SetMessageText) {
    host.setMessageText = [&api](const std::string& text) {
      api.VMA_SetMessageText(HostWindows().main, text.c_str());
    };
  }
  if (api.VMA_SetCurrentMail) {
    host.setCurrentMail = [&api](const std::string& mail) {
      return api.VMA_SetCurrentMail(mail.c_str()) != 0;
    };
  }
  if (api.VMA_GetHeader) {
    // The host owns the text: copied, never freed.
    host.header = [&api](const std::string& mail) {
      return HostText(api.VMA_GetHeader, mail.c_str());
    };
  }
  return host;
}

}  // namespace orvane
