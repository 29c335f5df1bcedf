/*
 * Implements the "ui" commands and the dialog watcher. Each action parses the control id, asks the
 * UI driver for the front dialog, makes one driver call and writes "ui ok" or the driver's result
 * text to Output. DialogWatch hooks window-procedure calls on the thread that calls Start. It
 * turns show, hide and destroy messages of top-level "#32770" windows into open/closed reports.
 * The set open_ makes each report a real transition.
 */
#include "standin/ui_commands.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>

#include "platform/message_queue.h"
#include "platform/ui_driver.h"
#include "platform/window.h"
#include "standin/command.h"

namespace standin {

namespace {

std::optional<int> ParseInt(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  // Base 0 accepts "0x1F", and also reads "010" as octal 8. The end-pointer check rejects any
  // trailing text, trailing blanks included.
  const long value = std::strtol(text.c_str(), &end, 0);
  if (end == nullptr || *end != '\0') return std::nullopt;
  return static_cast<int>(value);
}

// The front dialog; reports the error when none is open.
plat::WindowHandle FrontDialog(Output& output) {
  const plat::WindowHandle dialog = plat::ui::ActiveDialog();
  if (dialog == 0) output.Error("no dialog is open");
  return dialog;
}

void Report(Output& output, plat::ui::Result result) {
  if (result == plat::ui::Result::kOk) {
    output.Line("ui ok");
  } else {
    output.Error(std::string("ui ") + plat::ui::ResultText(result));
  }
}

// Runs `act` on control `id` of the front dialog and reports its answer.
template <class Act>
void OnControl(Output& output, const std::string& id, Act act) {
  const std::optional<int> control = ParseInt(id);
  if (!control) {
    output.Error("not a control identifier: " + id);
    return;
  }
  const plat::WindowHandle dialog = FrontDialog(output);
  // When no dialog is open, FrontDialog has already written the error, so nothing more is
  // reported.
  if (dialog != 0) Report(output, act(dialog, *control));
}

// The dump of control `id` below `dump`; null when there is none.
const plat::ui::WindowDump* FindControl(const plat::ui::WindowDump& dump, int id) {
  // The search is depth-first in pre-order: a child is checked, then its subtree, then the next
  // sibling. The root dump itself is never matched.
  for (const plat::ui::WindowDump& child : dump.children) {
    if (child.isControl && child.id == id) return &child;
    if (const auto* found = FindControl(child, id)) return found;
  }
  return nullptr;
}

constexpr char kDialogClass[] = "#32770";

}  // namespace

bool DialogOpen() { return plat::ui::ActiveDialog() != 0; }

DialogWatch::DialogWatch(Output* output, std::function<void()> changed)
    : output_(output), changed_(std::move(changed)) {}

DialogWatch::~DialogWatch() {
  // hook_ stays 0 when Start was never called or failed, so only an installed hook is removed.
  // Removing it here matters because the hook's lambda holds `this`.
  if (hook_ != 0) plat::RemoveHook(hook_);
}

bool DialogWatch::Start() {
  hook_ = plat::InstallHook(plat::HookType::kCallWndProc, plat::CurrentThreadId(),
                            [this](int code, plat::Message& message) {
                              // Negative codes are not meant for the hook to inspect, so they are
                              // passed over.
                              if (code >= 0) Seen(message);
                            });
  return hook_ != 0;
}

void DialogWatch::Seen(const plat::Message& message) {
  const bool shown = message.msg == plat::kWmShowWindow && message.wParam != 0;
  const bool gone = (message.msg == plat::kWmShowWindow && message.wParam == 0) ||
                    message.msg == plat::kWmDestroy;
  if (!shown && !gone) return;
  const plat::WindowHandle window = message.window;
  // Only transitions are reported. A second show of a window already open, or a hide or destroy of
  // a window never reported open, returns here. Non-dialog windows are never inserted, so their
  // closing is ignored.
  if (shown == open_.contains(window)) return;
  // The top-level and class checks apply only on show; a close needs only membership in open_.
  if (shown && (plat::GetParent(window) != 0 || plat::GetClassName(window) != kDialogClass)) {
    return;
  }
  if (shown) {
    open_.insert(window);
  } else {
    open_.erase(window);
  }
  output_->Line(std::string("dialog ") + (shown ? "open" : "closed") + " window=" +
                HexField(window) + " class=" + EscapeField(plat::GetClassName(window)) +
                " caption=" + EscapeField(plat::GetWindowText(window)));
  // changed_ runs after the report line, so waiters looking again see the report first.
  if (changed_) changed_();
}

void UiDump(Output& output) {
  for (plat::WindowHandle dialog : plat::ui::OpenDialogs()) {
    std::string text = plat::ui::FormatDump(plat::ui::Dump(dialog));
    std::size_t start = 0;
    while (start < text.size()) {
      // find returns npos after the last LF; std::min clamps it to the text size. A trailing LF
      // yields no empty "ui " line because the loop then ends.
      const std::size_t end = std::min(text.find('\n', start), text.size());
      output.Line("ui " + text.substr(start, end - start));
      start = end + 1;
    }
  }
  output.Line("ui end");
}

void UiSet(Output& output, const std::string& id, const std::string& text) {
  OnControl(output, id, [&](plat::WindowHandle dialog, int control) {
    return plat::ui::SetText(dialog, control, text);
  });
}

void UiClick(Output& output, const std::string& id) {
  OnControl(output, id, [](plat::WindowHandle dialog, int control) {
    return plat::ui::Click(dialog, control);
  });
}

void UiSelect(Output& output, const std::string& id, const std::string& item) {
  OnControl(output, id, [&](plat::WindowHandle dialog, int control) {
    // A numeric item is always taken as an index, so "3" selects index 3 and never an item whose
    // text is "3".
    if (const std::optional<int> index = ParseInt(item)) {
      return plat::ui::Select(dialog, control, *index);
    }
    return plat::ui::Select(dialog, control, std::string_view(item));
  });
}

void UiCheck(Output& output, const std::string& id, const std::string& state) {
  // The state is checked before any dialog lookup, so a bad state gives the usage error even with
  // no dialog open.
  if (state != "on" && state != "off") {
    output.Error("usage: ui check ID on|off");
    return;
  }
  const bool wanted = state == "on";
  OnControl(output, id, [&](plat::WindowHandle dialog, int control) {
    // A fresh dump is read each time. A box already in the wanted state reports kOk without
    // clicking; otherwise one click is sent.
    const plat::ui::WindowDump dump = plat::ui::Dump(dialog);
    const plat::ui::WindowDump* box = FindControl(dump, control);
    if (box == nullptr) return plat::ui::Result::kNoControl;
    if (box->checked == wanted) return plat::ui::Result::kOk;
    return plat::ui::Click(dialog, control);
  });
}

void UiKey(Output& output, const std::string& key) {
  const plat::WindowHandle dialog = FrontDialog(output);
  if (dialog != 0) Report(output, plat::ui::Key(dialog, key));
}

}  // namespace standin
