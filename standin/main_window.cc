/*
 * Builds the host's window tree and routes the main window's messages: registered custom messages
 * first, then timers, then the folder handler for WM_COMMAND and WM_NOTIFY, then the plug-in's
 * registered commands, and finally the host's own dialogs. Every window procedure that uses state
 * is a lambda capturing `this`, so the windows must be destroyed before the object, which the
 * destructor does through Destroy. The progress bar and the two status texts report what the
 * plug-in sends them and keep the range and position for ReportStatusBar. Registered commands live
 * in a vector whose identifiers are kFirstCommandId plus their index.
 */
#include "standin/main_window.h"

#include <utility>

#include "platform/message_queue.h"
#include "platform/window.h"
#include "standin/command.h"
#include "standin/host_dialogs.h"

namespace standin {

namespace {

// Identifiers the host gives registered commands: the first, and how many.
constexpr int kFirstCommandId = 0xA000;
// From 0xA000 with 0x1000 slots the identifiers run 0xA000 to 0xAFFF, each fitting the 16-bit low
// word that Proc takes from WM_COMMAND.
constexpr std::size_t kMaxCommands = 0x1000;

// The low word of a message parameter (a command identifier, a 16-bit
// progress range end).
constexpr plat::WParam kLowWord = 0xFFFF;
// Shifts PBM_SETRANGE's high word down to read the range's upper end.
constexpr int kHighWordShift = 16;

constexpr plat::LResult kTextSet = 1;  // WM_SETTEXT: the text was set

// Procedure for children whose messages the host neither handles nor reports: every message is
// answered with 0.
plat::LResult Quiet(plat::WindowHandle, std::uint32_t, plat::WParam, plat::LParam) { return 0; }

}  // namespace

MainWindow::MainWindow(Output* output) : output_(output) {}

MainWindow::~MainWindow() { Destroy(); }

Status MainWindow::Create() {
  handles_.main = plat::CreateWindow("Velmo2MainFrame", 0,
                                     [this](plat::WindowHandle, std::uint32_t m, plat::WParam wp,
                                            plat::LParam lp) { return Proc(m, wp, lp); },
                                     "Velmo", {0, 0, 800, 600});
  // The main window is checked at once because every other window is created as its descendant.
  if (handles_.main == 0) return Status::Error("cannot create the main window");
  const plat::WindowHandle main = handles_.main;
  handles_.tree = plat::CreateWindow(
      "Velmo2FolderTree", main,
      [this](plat::WindowHandle, std::uint32_t m, plat::WParam wp, plat::LParam lp) {
        // Until SetTreeHandler is called, or when the handler leaves the message, the tree answers
        // 0.
        const std::optional<plat::LResult> answer =
            treeHandler_ ? treeHandler_(m, wp, lp) : std::nullopt;
        return answer.value_or(0);
      },
      {}, {0, 0, 200, 560});
  handles_.list = plat::CreateWindow(
      "Velmo2MessageList", main,
      [this](plat::WindowHandle, std::uint32_t m, plat::WParam wp, plat::LParam) -> plat::LResult {
        // The message list reports only WM_TIMER, naming the timer by its wParam.
        if (m == plat::kWmTimer) output_->Line("listtimer " + std::to_string(wp));
        return 0;
      },
      {}, {200, 0, 800, 250});
  // The header bar of the message view: a label, the recipient text and an
  // edit line; the plug-in hangs its newsgroup pop-up on the second text.
  const plat::WindowHandle header =
      plat::CreateWindow("#32770", main, Quiet, {}, {200, 250, 800, 280});
  plat::CreateWindow("Static", header, Quiet, "To:", {0, 0, 40, 20});
  plat::CreateWindow("Static", header, Quiet, "", {40, 0, 400, 20});
  plat::CreateWindow("Edit", header, Quiet, "", {400, 0, 600, 20});
  handles_.view = plat::CreateWindow("Velmo2MessageView", main, Quiet, {}, {200, 280, 800, 560});

  // The status bar: a panel with a progress bar and two texts.
  const plat::WindowHandle status =
      plat::CreateWindow("msctls_statusbar32", main, Quiet, {}, {0, 560, 800, 600});
  const plat::WindowHandle panel = plat::CreateWindow("#32770", status, Quiet, {}, {0, 0, 800, 40});
  progress_ = plat::CreateWindow("msctls_progress32", panel,
                                 [this](plat::WindowHandle, std::uint32_t m, plat::WParam wp,
                                        plat::LParam lp) { return ProgressProc(m, wp, lp); },
                                 {}, {0, 0, 200, 20});
  // Makes one procedure per status text, capturing `name` by value so each reports as "caption" or
  // "detail". Only WM_SETTEXT is handled: a null text is stored and reported as empty, and
  // kTextSet tells the sender the text was set.
  auto textProc = [this](std::string name) {
    return [this, name](plat::WindowHandle w, std::uint32_t m, plat::WParam,
                        plat::LParam lp) -> plat::LResult {
      if (m != plat::kWmSetText) return 0;
      const char* text = reinterpret_cast<const char*>(lp);
      plat::SetWindowText(w, text != nullptr ? text : "");
      output_->Line("statustext " + name + " " + EscapeField(text != nullptr ? text : ""));
      return kTextSet;
    };
  };
  caption_ = plat::CreateWindow("Static", panel, textProc("caption"), {}, {200, 0, 400, 20});
  detail_ = plat::CreateWindow("Static", panel, textProc("detail"), {}, {400, 0, 800, 20});
  if (handles_.tree == 0 || handles_.list == 0 || handles_.view == 0 || progress_ == 0 ||
      caption_ == 0 || detail_ == 0) {
    return Status::Error("cannot create the host's windows");
  }
  return Status::OK();
}

void MainWindow::Destroy() {
  if (handles_.main != 0) plat::DestroyWindow(handles_.main);
  // Resetting the handles makes a second Destroy, such as the destructor's after an explicit call,
  // do nothing.
  handles_ = Handles();
  progress_ = caption_ = detail_ = 0;
}

std::uint32_t MainWindow::AddMessage(std::string_view name, MessageHandler handler) {
  const std::uint32_t msg = plat::RegisterWindowMessage(name);
  // Assigning by key means a later handler for the same message number replaces the earlier one.
  messages_[msg] = std::move(handler);
  return msg;
}

void MainWindow::AddTimer(std::uintptr_t id, std::function<void()> handler) {
  timers_[id] = std::move(handler);
}

plat::LResult MainWindow::Proc(std::uint32_t msg, plat::WParam wParam, plat::LParam lParam) {
  // Custom messages are checked before everything else, so their handlers take precedence over
  // timers and commands.
  if (auto it = messages_.find(msg); it != messages_.end()) return it->second(wParam, lParam);
  if (msg == plat::kWmTimer) {
    // A timer without a handler is still answered with 0 and not passed on.
    if (auto it = timers_.find(static_cast<std::uintptr_t>(wParam)); it != timers_.end()) {
      it->second();
    }
    return 0;
  }
  if (folderHandler_ && (msg == plat::kWmCommand || msg == plat::kWmNotify)) {
    // When the folder handler answers, the registered commands and host dialogs never see the
    // message.
    if (const std::optional<plat::LResult> answer = folderHandler_(msg, wParam, lParam)) {
      return *answer;
    }
  }
  if (msg == plat::kWmCommand) {
    // Only the low word is the identifier: wParam 0x0001A003 gives 0xA003, the fourth registered
    // command.
    const int id = static_cast<int>(wParam & kLowWord);
    // Identifiers that no registered command owns are reported and handed to the host's own
    // dialogs.
    if (!RunCommand(id, handles_.main)) {
      output_->Line("wmcommand " + HexField(id));
      OpenHostDialog(id);
    }
  }
  return 0;
}

plat::LResult MainWindow::ProgressProc(std::uint32_t msg, plat::WParam wParam,
                                       plat::LParam lParam) {
  std::string what;
  plat::LResult result = 0;
  if (msg == plat::kPbmSetRange) {
    // Both ends come from 16-bit halves of lParam read unsigned: lParam 0x00640000 gives the range
    // 0..100, and 0xFFFF stays 65535.
    progressLow_ = static_cast<long>(lParam & kLowWord);
    progressHigh_ = static_cast<long>((lParam >> kHighWordShift) & kLowWord);
    what = "range=" + std::to_string(progressLow_) + ".." + std::to_string(progressHigh_);
  } else if (msg == plat::kPbmSetRange32) {
    // Going through int makes wParam 0xFFFFFFFF a low end of -1 rather than a large positive
    // number.
    progressLow_ = static_cast<long>(static_cast<int>(wParam));
    progressHigh_ = static_cast<long>(lParam);
    what = "range=" + std::to_string(progressLow_) + ".." + std::to_string(progressHigh_);
  } else if (msg == plat::kPbmSetPos) {
    // The answer to PBM_SETPOS is the position before the change.
    result = progressPos_;
    progressPos_ = static_cast<long>(static_cast<int>(wParam));
    what = "pos=" + std::to_string(progressPos_);
  } else {
    // Other progress-bar messages are neither reported nor stored.
    return 0;
  }
  output_->Line("progress " + what + StatusTexts());
  return result;
}

std::string MainWindow::StatusTexts() const {
  return " caption=" + EscapeField(plat::GetWindowText(caption_)) +
         " detail=" + EscapeField(plat::GetWindowText(detail_));
}

void MainWindow::Show() {
  constexpr int kShowNotActive = 4;  // SW_SHOWNOACTIVATE
  plat::ShowWindow(handles_.main, kShowNotActive);
  output_->Line("shown");
}

void MainWindow::ShowMessageText(const std::string& text) {
  output_->Line("status " + EscapeField(text));
}

void MainWindow::ReportStatusBar() {
  output_->Line("statusbar range=" + std::to_string(progressLow_) + ".." +
                std::to_string(progressHigh_) + " pos=" + std::to_string(progressPos_) +
                StatusTexts());
}

int MainWindow::RegisterCommand(const std::string& caption, int menuType, VmaCommandProc proc) {
  // Once 0x1000 commands exist, 0 is returned and nothing is reported.
  if (commands_.size() >= kMaxCommands) return 0;
  RegisteredCommand command;
  // Commands are never removed, so identifiers are unique: the third command gets 0xA002.
  command.id = kFirstCommandId + static_cast<int>(commands_.size());
  command.caption = caption;
  command.menuType = menuType;
  command.proc = proc;
  commands_.push_back(command);
  output_->Line("registered id=" + HexField(command.id) + " type=" + std::to_string(menuType) +
                " caption=" + EscapeField(caption));
  return command.id;
}

bool MainWindow::RegisterUpdate(int commandId, VmaUpdateProc proc) {
  for (RegisteredCommand& command : commands_) {
    if (command.id == commandId) {
      command.update = proc;
      return true;
    }
  }
  return false;
}

void MainWindow::RunRegistered(const std::string& caption) {
  // Only an answer of 1 blocks the run; 0 (normal) and 2 (checked) let the command go ahead.
  constexpr int kGreyed = 1;  // availability callback: the item is greyed
  for (const RegisteredCommand& registered : commands_) {
    // The first command with the caption is the one run; later commands with the same caption are
    // never reached by "run".
    if (registered.caption != caption) continue;
    // A copy: the callbacks may register more commands, which moves the list.
    const RegisteredCommand command = registered;
    const auto param = static_cast<VmaParam>(command.id);
    // The command's identifier is the parameter for both its availability callback and its command
    // callback.
    if (command.update != nullptr && command.update(handles_.main, param) == kGreyed) {
      output_->Error("command is disabled: " + caption);
      return;
    }
    if (command.proc != nullptr) command.proc(handles_.main, param);
    return;
  }
  output_->Error("no registered command: " + caption);
}

std::optional<int> MainWindow::CommandState(int id, plat::WindowHandle window) const {
  for (const RegisteredCommand& command : commands_) {
    if (command.id != id) continue;
    // A command without an availability callback answers nothing, the same as an unknown
    // identifier.
    if (command.update == nullptr) return std::nullopt;
    return command.update(window, static_cast<VmaParam>(id));
  }
  return std::nullopt;
}

bool MainWindow::RunCommand(int id, plat::WindowHandle window) {
  for (const RegisteredCommand& registered : commands_) {
    if (registered.id != id) continue;
    // A copy: the command may register more commands, which moves the list.
    const VmaCommandProc proc = registered.proc;
    if (proc != nullptr) proc(window, static_cast<VmaParam>(id));
    // A known identifier counts as handled even when its command callback is null, so it is
    // neither reported nor opened as a host dialog.
    return true;
  }
  return false;
}

}  // namespace standin
