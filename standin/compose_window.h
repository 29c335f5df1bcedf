// One compose window of the host: the window "Velmo2Compose" with its header
// dialog, and the message being composed in it.
//
// The header dialog is a child "#32770" holding, in this order, the buttons
// "To...", "Cc..." and "Bcc..." (class "Button"), each followed by its edit
// line, then "Subject:" and its edit line. A press of a button reaches the
// compose window as WM_COMMAND with the button's control identifier in
// wParam and the button window in lParam, so that whoever hooks the compose
// window sees it first. What reaches the host's own procedure is reported:
//   headerbutton N window=0xW          the host would open its address book
//   composecommand window=0xW id=0xID  any other WM_COMMAND (a command)
//
// Lives on the host's user-interface thread; destroying the object destroys
// the window.
#pragma once

#include <cstdint>
#include <string>

#include <functional>

#include "platform/types.h"
#include "standin/output.h"

namespace standin {

class ComposeWindow {
 public:
  // A compose window for a message `text` in compose `mode`; a sent mail is
  // kept in `mailbox` (a mailbox identifier, may be empty). Open creates it.
  // `route` runs a WM_COMMAND that is a registered command of the plug-in
  // (from the composer's menu) for this window; false for another one.
  using CommandRouter = std::function<bool(plat::WindowHandle window, int id)>;
  ComposeWindow(int mode, std::string mailbox, std::string text, Output* output,
                CommandRouter route);
  ~ComposeWindow();
  ComposeWindow(const ComposeWindow&) = delete;
  ComposeWindow& operator=(const ComposeWindow&) = delete;

  // Creates the windows; false when that fails.
  bool Open();

  // The compose window (0 before Open), its compose mode, and the mailbox
  // whose "!sent" folder keeps it when it is sent as mail.
  plat::WindowHandle window() const { return window_; }
  int mode() const { return mode_; }
  const std::string& mailbox() const { return mailbox_; }

  // The message being composed (header, empty line, body; CR LF).
  std::string& text() { return text_; }

  // Presses header button `number` (1 To, 2 Cc, 3 Bcc) and returns once the
  // compose window has handled it. False for another number.
  bool Press(int number);

  // The window as "0x..." for reports.
  std::string Name() const;

 private:
  plat::LResult Proc(std::uint32_t msg, plat::WParam wParam, plat::LParam lParam);

  static constexpr int kButtons = 3;
  int mode_;
  std::string mailbox_;
  std::string text_;
  Output* output_;
  CommandRouter route_;
  plat::WindowHandle window_ = 0;
  plat::WindowHandle buttons_[kButtons] = {};
};

}  // namespace standin
