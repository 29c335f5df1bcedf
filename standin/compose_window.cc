/*
 * Makes a top-level compose window holding a child dialog with three header buttons, each beside
 * an edit field, and a Subject label and edit field. Press clicks a header button by sending the
 * command message the button would send. Proc reports a click on a header button as a
 * "headerbutton" line. It offers any other command to the router first and reports it only when
 * the router does not claim it. The destructor destroys the window, and with it its children.
 */
#include "standin/compose_window.h"

#include "platform/message_queue.h"
#include "platform/window.h"
#include "standin/command.h"

namespace standin {

namespace {

// Control identifiers of the header dialog's buttons (To, Cc, Bcc).
constexpr int kFirstButtonId = 0x3E9;
// Index i here matches buttons_[i] and the control identifier kFirstButtonId + i.
constexpr const char* kButtonTexts[] = {"To...", "Cc...", "Bcc..."};

}  // namespace

ComposeWindow::ComposeWindow(int mode, std::string mailbox, std::string text, Output* output,
                             CommandRouter route)
    : mode_(mode),
      mailbox_(std::move(mailbox)),
      text_(std::move(text)),
      output_(output),
      route_(std::move(route)) {}

ComposeWindow::~ComposeWindow() {
  if (window_ != 0) plat::DestroyWindow(window_);
}

bool ComposeWindow::Open() {
  // A second Open returns at once once the window exists.
  if (window_ != 0) return true;
  window_ = plat::CreateWindow("Velmo2Compose", 0,
                               [this](plat::WindowHandle, std::uint32_t m, plat::WParam wp,
                                      plat::LParam lp) { return Proc(m, wp, lp); },
                               "Compose", {0, 0, 600, 400});
  if (window_ == 0) return false;
  // The child controls get a handler that answers 0 to every message.
  auto quiet = [](plat::WindowHandle, std::uint32_t, plat::WParam, plat::LParam) -> plat::LResult {
    return 0;
  };
  const plat::WindowHandle dialog =
      plat::CreateWindow("#32770", window_, quiet, {}, {0, 0, 600, 100});
  if (dialog == 0) return false;
  for (int i = 0; i < kButtons; ++i) {
    // Rows sit 24 apart and are 22 high, so the buttons are at 0, 24 and 48 and the Subject row at
    // 72.
    const int top = i * 24;
    buttons_[i] =
        plat::CreateWindow("Button", dialog, quiet, kButtonTexts[i], {0, top, 80, top + 22});
    if (buttons_[i] == 0 ||
        plat::CreateWindow("Edit", dialog, quiet, {}, {80, top, 600, top + 22}) == 0) {
      return false;
    }
  }
  return plat::CreateWindow("Static", dialog, quiet, "Subject:", {0, 72, 80, 94}) != 0 &&
         plat::CreateWindow("Edit", dialog, quiet, {}, {80, 72, 600, 94}) != 0;
}

bool ComposeWindow::Press(int number) {
  if (number < 1 || number > kButtons) return false;
  // Press(2) sends identifier kFirstButtonId + 1 with the handle buttons_[1], which Proc matches
  // by handle as "headerbutton 2".
  plat::SendMessage(window_, plat::kWmCommand,
                    static_cast<plat::WParam>(kFirstButtonId + number - 1),
                    static_cast<plat::LParam>(buttons_[number - 1]));
  return true;
}

std::string ComposeWindow::Name() const { return HexField(window_); }

plat::LResult ComposeWindow::Proc(std::uint32_t msg, plat::WParam wParam, plat::LParam lParam) {
  if (msg != plat::kWmCommand) return 0;
  for (int i = 0; i < kButtons; ++i) {
    // A command carrying no control handle (lParam 0) can never match a button slot that holds 0.
    if (lParam != 0 && static_cast<plat::WindowHandle>(lParam) == buttons_[i]) {
      output_->Line("headerbutton " + std::to_string(i + 1) + " window=" + Name());
      return 0;
    }
  }
  // The command identifier is the low 16 bits of wParam.
  const int id = static_cast<int>(wParam & 0xFFFF);
  // A router that returns true has handled the command, so no line is written for it.
  if (route_ && route_(window_, id)) return 0;
  output_->Line("composecommand window=" + Name() + " id=" + HexField(id));
  return 0;
}

}  // namespace standin
