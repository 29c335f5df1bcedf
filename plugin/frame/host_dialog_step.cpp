#include "plugin/frame/host_dialog_step.h"

#include <cstdint>
#include <string>

#include "platform/message_box.h"
#include "platform/message_queue.h"
#include "platform/shell.h"
#include "platform/window.h"
#include "plugin/frame/VelmoAPI.h"
#include "plugin/frame/later_parts.h"
#include "plugin/frame/orvane_main.h"
#include "plugin/frame/orvaneglobal.h"
#include "plugin/frame/velmo_api_binding.h"
#include "plugin/groups/group_fetch.h"
#include "plugin/settings/server_paths.h"
#include "plugin/strings/orvanestrings.h"
#include "plugin/strings/unique_message.h"

namespace orvane {

namespace {

// A button's "press it" message (the system's BM_CLICK).
constexpr std::uint32_t kBmClick = 0x00F5;

// The compaction dialog: its buttons, and the one that starts the
// compaction, which is disabled when the dialog has at least
// kCompactButtonsNeeded of them.
constexpr int kCompactButtonsLooked = 5;
constexpr int kCompactButtonsNeeded = 4;
constexpr int kCompactStartButton = 1;

void Press(plat::WindowHandle button) { plat::SendMessage(button, kBmClick, 0, 0); }

void DoNothing(int, plat::WindowHandle) {}

void CloseFilterManager(int, plat::WindowHandle foreground) {
  const std::vector<plat::WindowHandle> buttons = DialogButtons(foreground, 1);
  if (!buttons.empty()) Press(buttons.front());
}

// The host throws away the headers of the messages it compacts, and with them
// the routing headers that tie a news message to its server.
void RefuseCompaction(int, plat::WindowHandle foreground) {
  plat::MessageBox(foreground, LoadStr(kMsgCannotCompact), LoadStr(kCaptionInformation),
                   plat::kMbOk | plat::kMbIconInformation);
  const std::vector<plat::WindowHandle> buttons = DialogButtons(foreground, kCompactButtonsLooked);
  if (static_cast<int>(buttons.size()) >= kCompactButtonsNeeded) {
    plat::EnableWindow(buttons[kCompactStartButton], false);
  }
}

// The files are recycled rather than deleted: the user may want them back.
void OfferToDeleteNewsSettings(int, plat::WindowHandle) {
  TOrvaneMain* main = MainObject();
  if (main == nullptr) return;
  const int answer =
      plat::MessageBox(HostWindows().main, LoadStr(kMsgDeleteNewsMailbox), LoadStr(kCaptionConfirm),
                       plat::kMbYesNo | plat::kMbIconQuestion);
  if (answer != plat::kIdYes) return;
  const std::string mailbox = HostText(HostApi().VMA_GetCurrentMailBox);
  if (mailbox.empty()) return;
  for (const std::string& server : main->ListMailboxServers(mailbox)) {
    // A server listed twice finds its files gone the second time.
    plat::MoveToRecycleBin(StateFilePath(server));
    plat::MoveToRecycleBin(groups::GroupFilePath(server));
  }
}

struct TDialogStep {
  int state;
  bool idleFirst;  // the state becomes idle before the step acts
  void (*run)(int state, plat::WindowHandle foreground);
};

constexpr TDialogStep kSteps[] = {
    {kHostDialogIdle, true, DoNothing},
    {kHostDialogCloseFilterManager, true, CloseFilterManager},
    {kHostDialogCompactNewsFolder, true, RefuseCompaction},
    {kHostDialogFillNewMailbox, false, HostDialogAccountStep},
    {kHostDialogFillMailboxSetup, false, HostDialogAccountStep},
    {kHostDialogRemoveNewsMailbox, true, OfferToDeleteNewsSettings},
    {kHostDialogConfirmSetup, false, HostDialogAccountStep},
};

}  // namespace

std::vector<plat::WindowHandle> DialogButtons(plat::WindowHandle window, int count) {
  std::vector<plat::WindowHandle> buttons;
  if (window == 0) return buttons;
  for (plat::WindowHandle button = plat::FindChild(window, 0, "Button");
       button != 0 && static_cast<int>(buttons.size()) < count;
       button = plat::FindChild(window, button, "Button")) {
    buttons.push_back(button);
  }
  return buttons;
}

void HostDialogStep() {
  const int state = HostDialogState();
  const plat::WindowHandle foreground = plat::GetForegroundWindow();
  for (const TDialogStep& step : kSteps) {
    if (step.state != state) continue;
    if (step.idleFirst) SetHostDialogState(kHostDialogIdle);
    step.run(state, foreground);
    return;
  }
  SetHostDialogState(kHostDialogIdle);
}

}  // namespace orvane
