#include "plugin/frame/account_creation.h"

#include <chrono>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/control_messages.h"
#include "platform/message_box.h"
#include "platform/message_queue.h"
#include "platform/window.h"
#include "plugin/dialogs/new_account.h"
#include "plugin/frame/host_dialog_step.h"
#include "plugin/frame/menu_commands.h"
#include "plugin/frame/news_links.h"
#include "plugin/frame/orvane_main.h"
#include "plugin/frame/orvaneglobal.h"
#include "plugin/frame/velmo_api_binding.h"
#include "plugin/hostfiles/newaccount.h"
#include "plugin/settings/password_cipher.h"
#include "plugin/settings/server_paths.h"
#include "plugin/strings/orvanestrings.h"
#include "plugin/strings/unique_message.h"

namespace orvane {

namespace {

// Time the host gets to open or close a dialog before the next posted
// message is handled.
constexpr std::chrono::milliseconds kHostPause{100};

// The host's set-up sheet: the buttons looked at, and the one that confirms
// the sheet (the fifth).
constexpr int kSetupButtons = 7;
constexpr int kSetupConfirmButton = 4;
// Its pages: the one with the POP3 port (second edit) and the first one with
// the six account fields.
constexpr int kPortPage = 4;
constexpr int kPortEditIndex = 1;
constexpr int kAccountPage = 0;
constexpr std::string_view kPageContainerMark = "#";
constexpr std::string_view kTabControlClass = "SysTabControl32";
constexpr std::string_view kPopServer = "localhost";

void Pause() { std::this_thread::sleep_for(kHostPause); }

void Press(plat::WindowHandle button) { plat::SendMessage(button, plat::kBmClick, 0, 0); }

void PostToHost(int command) {
  plat::PostMessage(HostWindows().main, plat::kWmCommand, static_cast<plat::WParam>(command), 0);
}

void PostStepCommand() {
  if (const int command = HostDialogStepCommand(); command != 0) PostToHost(command);
}

// Sets an edit of a host dialog as if typed: the text, then the "modified"
// flag the host checks before it takes a field.
void SetField(plat::WindowHandle edit, std::string_view text) {
  if (edit == 0) return;
  plat::SetWindowText(edit, text);
  plat::SendMessage(edit, plat::kEmSetModify, 1, 0);
}

// The first `count` direct "Edit" children of `window` in z-order.
std::vector<plat::WindowHandle> Edits(plat::WindowHandle window, int count) {
  std::vector<plat::WindowHandle> edits;
  if (window == 0) return edits;
  for (plat::WindowHandle edit = plat::FindChild(window, 0, "Edit");
       edit != 0 && static_cast<int>(edits.size()) < count;
       edit = plat::FindChild(window, edit, "Edit")) {
    edits.push_back(edit);
  }
  return edits;
}

// Step 3: the new-mailbox dialog is in front. The sequence moves on to the
// set-up sheet before the dialog is confirmed: confirming it makes the host
// issue its set-up command, which the hook must see in the next state.
void FillNewMailbox(plat::WindowHandle dialog, const TNewAccount& account) {
  SetHostDialogState(kHostDialogFillMailboxSetup);
  const std::vector<plat::WindowHandle> edits = Edits(dialog, 1);
  if (!edits.empty()) SetField(edits.front(), account.MailboxName);
  const std::vector<plat::WindowHandle> buttons = DialogButtons(dialog, 1);
  if (!buttons.empty()) Press(buttons.front());
  plat::ProcessMessages();
  Pause();
}

// The set-up sheet's page container: the first sibling after its first
// child whose class name begins with "#".
plat::WindowHandle PageContainer(plat::WindowHandle sheet) {
  plat::WindowHandle child = plat::FirstChild(sheet);
  if (child == 0) return 0;
  for (child = plat::NextSibling(child); child != 0; child = plat::NextSibling(child)) {
    if (plat::GetClassName(child).rfind(kPageContainerMark, 0) == 0) return child;
  }
  return 0;
}

void ShowPage(plat::WindowHandle tab, int page) {
  plat::SendMessage(tab, plat::kTcmSetCurFocus, static_cast<plat::WParam>(page), 0);
}

// Step 4: the host's mailbox set-up sheet is in front.
void FillMailboxSetup(plat::WindowHandle sheet, const TNewAccount& account, int gatewayPort) {
  SetHostDialogState(kHostDialogIdle);
  const std::vector<plat::WindowHandle> buttons = DialogButtons(sheet, kSetupButtons);
  const plat::WindowHandle container = PageContainer(sheet);
  if (container == 0) return;
  const plat::WindowHandle tab = plat::FindChild(container, 0, kTabControlClass);
  ShowPage(tab, kPortPage);
  const std::vector<plat::WindowHandle> portEdits =
      Edits(plat::FirstChild(container), kPortEditIndex + 1);
  if (static_cast<int>(portEdits.size()) > kPortEditIndex) {
    SetField(portEdits[kPortEditIndex], std::to_string(gatewayPort));
  }
  ShowPage(tab, kAccountPage);
  const std::string_view values[] = {account.YourName,   account.MailAddress, kPopServer,
                                     account.SMTPServer, account.UserID,      account.Password};
  const std::vector<plat::WindowHandle> edits =
      Edits(plat::FirstChild(container), static_cast<int>(std::size(values)));
  for (std::size_t i = 0; i < edits.size(); ++i) SetField(edits[i], values[i]);
  if (static_cast<int>(buttons.size()) > kSetupConfirmButton) Press(buttons[kSetupConfirmButton]);
  // The sheet opens once more so that the host takes what it saved; step 6
  // confirms it again.
  PostToHost(kHostMailboxSetupCommand);
  PostStepCommand();
  SetHostDialogState(kHostDialogConfirmSetup);
}

// Step 6: the set-up sheet opened again; then what the account is for.
void ConfirmSetup(plat::WindowHandle sheet) {
  const std::vector<plat::WindowHandle> buttons = DialogButtons(sheet, kSetupButtons);
  if (static_cast<int>(buttons.size()) > kSetupConfirmButton) Press(buttons[kSetupConfirmButton]);
  const std::string pending = PendingNewsTargets();
  if (pending.empty()) {
    const int answer =
        plat::MessageBox(HostWindows().main, LoadStr(kMsgNoAccountCreated),
                         LoadStr(kCaptionConfirm), plat::kMbYesNo | plat::kMbIconQuestion);
    const int subscribe = RegisteredCommandId(TMenuCommand::kSubscribe);
    if (answer == plat::kIdYes && subscribe != 0) PostToHost(subscribe);
    return;
  }
  OpenNewsTargets(pending);
}

bool FileExists(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

}  // namespace

std::string& PendingNewsTargets() {
  static std::string targets;
  return targets;
}

void CreateNewsAccount(const std::string& target) {
  TOrvaneMain* main = MainObject();
  if (main == nullptr) return;
  PendingNewsTargets().clear();
  const TAccountTarget parts = SplitAccountTarget(target);
  PendingNewsTargets() = parts.pending;

  dialogs::TNewAccountFormInput input;
  input.server = parts.server;
  input.port = parts.port;
  input.offers = ReadAccountOffers(HostText(HostApi().VMA_GetDataFolder));
  TNewAccount account;
  if (!dialogs::RunNewAccountForm(HostWindows().main, input, account)) return;

  account.UserID = AccountServerText(account.MailboxName, account.Port);
  const std::string stateFile = StateFilePath(account.UserID);
  if (FileExists(stateFile)) {
    const int answer =
        plat::MessageBox(HostWindows().main, LoadStr(kMsgAccountExists), LoadStr(kCaptionError),
                         plat::kMbYesNo | plat::kMbIconExclamation);
    if (answer != plat::kIdYes) return;
    std::error_code error;
    std::filesystem::remove(stateFile, error);
  }
  SaveServerCredentials(account.UserID, account.UserName, account.Password);
  account.UserID = AccountPopUserName(account.UserID, account.UserName);
  main->NewAccount() = account;

  PostToHost(kHostNewMailboxCommand);
  Pause();
  SetHostDialogState(kHostDialogFillNewMailbox);
  PostStepCommand();
}

void HostDialogAccountStep(int state, plat::WindowHandle foreground) {
  TOrvaneMain* main = MainObject();
  if (main == nullptr) {
    SetHostDialogState(kHostDialogIdle);
    return;
  }
  const TNewAccount& account = main->NewAccount();
  switch (state) {
    case kHostDialogFillNewMailbox:
      FillNewMailbox(foreground, account);
      break;
    case kHostDialogFillMailboxSetup:
      FillMailboxSetup(foreground, account, main->Settings().Pop3);
      break;
    case kHostDialogConfirmSetup:
      ConfirmSetup(foreground);
      break;
    default:
      SetHostDialogState(kHostDialogIdle);
      break;
  }
}

}  // namespace orvane
