#include "plugin/frame/hooks.h"

#include <string>

#include "platform/message_queue.h"
#include "platform/window.h"
#include "plugin/frame/later_parts.h"
#include "plugin/frame/menu_commands.h"
#include "plugin/frame/orvane_main.h"
#include "plugin/frame/orvaneglobal.h"
#include "plugin/frame/unsubscribe.h"
#include "plugin/frame/velmo_api_binding.h"
#include "plugin/hostfiles/news_account.h"
#include "plugin/settings/news_settings.h"
#include "plugin/strings/text_util.h"
#include "plugin/strings/unique_message.h"

namespace orvane {

using strings::Trim;

namespace {

plat::HookHandle g_getMessageHook = 0;
plat::HookHandle g_callWndProcHook = 0;
// Time of the last host command the message-queue hook acted on: the host
// may hand the same command to the queue twice.
std::uint32_t g_lastHookedTime = 0;
bool g_hookedOnce = false;

// Buffer for the routing header of the article being read.
constexpr int kServerHeaderSize = 256;

std::uint32_t CommandOf(const plat::Message& message) {
  return static_cast<std::uint32_t>(message.wParam & 0xFFFF);
}

bool NewTime(std::uint32_t time) { return !g_hookedOnce || time != g_lastHookedTime; }

void Remember(std::uint32_t time) {
  g_lastHookedTime = time;
  g_hookedOnce = true;
}

std::string DataFolder() { return HostText(HostApi().VMA_GetDataFolder); }

// Without a current folder or mailbox (the host returns null) there is
// nothing to look at.
bool CurrentFolderIsNews() {
  const std::string folder = HostText(HostApi().VMA_GetCurrentFolder);
  return !folder.empty() && IsNewsFolder(DataFolder(), folder);
}

bool CurrentMailboxIsNews() {
  const std::string mailbox = HostText(HostApi().VMA_GetCurrentMailBox);
  if (mailbox.empty()) return false;
  TOrvaneMain* main = MainObject();
  return IsNewsMailbox(DataFolder(), mailbox, main ? main->Settings().Pop3 : kDefaultGatewayPort);
}

// Posts the host-dialog command to the host main window; the menu commands
// register it (0 until then: nothing to post).
void PostHostDialogStep() {
  const int command = HostDialogStepCommand();
  if (command != 0) {
    plat::PostMessage(HostWindows().main, plat::kWmCommand, static_cast<plat::WParam>(command), 0);
  }
}

bool FocusOnFolderTree() {
  return HostWindows().folderTree != 0 && plat::GetFocus() == HostWindows().folderTree;
}

void OfferUnsubscribeCurrentFolder() {
  const std::string folder = HostText(HostApi().VMA_GetCurrentFolder);
  if (!folder.empty()) OfferUnsubscribe(folder);
}

}  // namespace

// The hooks run inside the host's message handling: nothing may be thrown
// into it, and the message always goes on unchanged.
template <void (*Body)(int, plat::Message&)>
void Guarded(int code, plat::Message& message) {
  try {
    Body(code, message);
  } catch (...) {
  }
}

void InstallHooks(plat::ThreadId thread) {
  g_getMessageHook = plat::InstallHook(plat::HookType::kGetMessage, thread, Guarded<&OnGetMessage>);
  g_callWndProcHook =
      plat::InstallHook(plat::HookType::kCallWndProc, thread, Guarded<&OnCallWndProc>);
}

void RemoveHooks() {
  if (g_callWndProcHook != 0) plat::RemoveHook(g_callWndProcHook);
  g_callWndProcHook = 0;
  if (g_getMessageHook != 0) plat::RemoveHook(g_getMessageHook);
  g_getMessageHook = 0;
}

void OnGetMessage(int code, plat::Message& message) {
  if (code < 0 || message.msg != plat::kWmCommand) return;
  switch (CommandOf(message)) {
    case kHostCmdCompactFolder:
    case kHostCmdCompactFolderToo:
      if (NewTime(message.time) && CurrentFolderIsNews()) {
        Remember(message.time);
        SetHostDialogState(kHostDialogCompactNewsFolder);
        PostHostDialogStep();
      }
      break;
    case kHostCmdOpenMailboxSetup:
      if (HostDialogState() == kHostDialogFillMailboxSetup && NewTime(message.time)) {
        Remember(message.time);
        PostHostDialogStep();
      }
      break;
    case kHostCmdRemoveMailbox:
      if (NewTime(message.time) && CurrentMailboxIsNews()) {
        Remember(message.time);
        SetHostDialogState(kHostDialogRemoveNewsMailbox);
        PostHostDialogStep();
      }
      break;
    case kHostCmdDeleteFolder:
    case kHostCmdDeleteFolderToo:
      if (NewTime(message.time) && FocusOnFolderTree() && MainObject() != nullptr) {
        Remember(message.time);
        OfferUnsubscribeCurrentFolder();
      }
      break;
    default:
      break;
  }
}

void OnCallWndProc(int code, plat::Message& message) {
  if (code < 0) return;
  if (message.msg == plat::kWmCommand && CommandOf(message) == kHostCmdDeleteFolder) {
    if (FocusOnFolderTree() && MainObject() != nullptr) OfferUnsubscribeCurrentFolder();
    return;
  }
  if (message.msg == plat::kWmInitMenuPopup && GroupPopupAnchor() != 0 &&
      message.window == GroupPopupAnchor() && message.wParam != 0) {
    TOrvaneMain* main = MainObject();
    if (main == nullptr) return;
    if (Trim(CurrentMailHeader("X-Orvane-Server", kServerHeaderSize)).find(':') ==
        std::string_view::npos) {
      return;
    }
    const VmaMenu menu = static_cast<VmaMenu>(message.wParam);
    const std::optional<std::string> first = MenuItemText(menu, 0);
    if (!first || !Trim(*first).starts_with("To:")) return;
    // For a news article the recipient pop-up becomes the newsgroup pop-up.
    DeleteAllMenuItems(menu);
    plat::PostMessage(main->Handle(), main->UniqueMessage(), 0, unique_message::kGroupPopup);
  }
}

}  // namespace orvane
