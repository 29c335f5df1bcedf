// The behaviour of a dialog that both backends share.
#include "platform/common/dialog_core.h"

#include <algorithm>
#include <utility>

#include "platform/control_messages.h"
#include "platform/controls.h"
#include "platform/message_box.h"
#include "platform/message_queue.h"

namespace plat::common {

// The number is asked for once, on the first call, and kept in a function-local static; Private
// compares incoming messages against these numbers to recognise the dialog's own requests.
std::uint32_t DialogEndMessage() {
  static const std::uint32_t message = RegisterWindowMessage("OrvanePlatformDialogEnd");
  return message;
}

std::uint32_t DialogShowControlMessage() {
  static const std::uint32_t message = RegisterWindowMessage("OrvanePlatformDialogShowControl");
  return message;
}

std::uint32_t DialogDestroyMessage() {
  static const std::uint32_t message = RegisterWindowMessage("OrvanePlatformDialogDestroy");
  return message;
}

std::uint32_t UiCallMessage() {
  static const std::uint32_t message = RegisterWindowMessage("OrvanePlatformUiCall");
  return message;
}

// Scans the spec once: each control styled hidden starts in hidden_, and the first control styled
// default becomes defaultId_, so with default styles on ids 4 and 7 the default is 4.
DialogCore::DialogCore(const DialogSpec& spec, DialogProc proc, WindowHandle owner, bool modal)
    : spec_(spec), proc_(std::move(proc)), owner_(owner), modal_(modal) {
  for (const ControlSpec& control : spec_.controls) {
    if (control.style & kCtlHidden) hidden_.insert(control.id);
    if ((control.style & kCtlDefault) && defaultId_ == 0) defaultId_ = control.id;
  }
}

// Entry keeps a pointer into spec_.controls, so that vector must not grow or shrink once entries
// exist; an index past its end is dropped without notice.
void DialogCore::AddControl(std::size_t index, std::vector<WindowHandle> windows) {
  if (index >= spec_.controls.size()) return;
  entries_.push_back(Entry{&spec_.controls[index], std::move(windows)});
}

// A linear search over every window of every entry, so a spin edit's arrows resolve to the same
// entry as its edit; the first match wins.
const DialogCore::Entry* DialogCore::FindEntry(WindowHandle window) const {
  for (const Entry& entry : entries_) {
    if (std::find(entry.windows.begin(), entry.windows.end(), window) != entry.windows.end()) {
      return &entry;
    }
  }
  return nullptr;
}

const DialogCore::Entry* DialogCore::FindEntry(int id) const {
  for (const Entry& entry : entries_) {
    if (entry.spec->id == id) return &entry;
  }
  return nullptr;
}

// Events before Initialize or after Destroying get answer 0, as does a procedure that throws; 0 is
// the answer that lets the default handling (ending on a result button, closing) go ahead.
LResult DialogCore::Call(const DialogEvent& event) {
  if (!initialized_ || destroyed_ || !proc_) return 0;
  // The procedure runs inside a window procedure, beneath the system's
  // code on Win32: nothing may be thrown through it.
  try {
    return proc_(dialog_, event);
  } catch (...) {
    return 0;
  }
}

// Pages are applied first so the procedure's kInit sees each tab's controls shown or hidden for
// the current selection; initialized_ must be true before Call, or kInit would be dropped.
void DialogCore::Initialize() {
  for (const Entry& entry : entries_) {
    if (entry.spec->kind == ControlKind::kTab) ApplyPages(entry);
  }
  initialized_ = true;
  DialogEvent init;
  init.kind = DialogEventKind::kInit;
  Call(init);
  // The control focused during kInit is kept only when it lies inside the dialog and is not the
  // dialog itself.
  const WindowHandle focus = GetFocus();
  if (focus != dialog_ && IsWithin(focus, dialog_)) initialFocus_ = focus;
}

void DialogCore::ApplyInitialFocus() {
  if (ended_ || !IsWindow(dialog_)) return;
  WindowHandle target = initialFocus_;
  // With nothing remembered, or a remembered window destroyed since, the first visible, enabled
  // tab stop in window order is used.
  if (target == 0 || !IsWindow(target)) target = NextTabStop(0, true);
  if (target != 0) SendMessage(dialog_, kWmNextDlgCtl, target, 1);
}

void DialogCore::Command(int id, int code, WindowHandle control) {
  if (!initialized_ || destroyed_) return;
  const Entry* entry = control != 0 ? FindEntry(control) : nullptr;
  // A cancel command with no control window is Esc, not a click: the first enabled control styled
  // cancel closes the dialog with its own result, or kIdCancel when it has none; with no enabled
  // one Esc does nothing.
  if (control == 0 && id == kIdCancel && code == kBnClicked) {
    // Esc: a click on the cancel button, when there is one a user could click.
    for (const Entry& e : entries_) {
      if ((e.spec->style & kCtlCancel) && !e.windows.empty() &&
          IsWindowEnabled(e.windows.front())) {
        CloseRequest(e.spec->id, e.spec->result != 0 ? e.spec->result : kIdCancel);
        return;
      }
    }
    return;
  }
  // A click on a cancel-styled button reaches the procedure as kClose, not kCommand, so one veto
  // path serves Esc, the close box and the button.
  if (entry && (entry->spec->style & kCtlCancel) && code == kBnClicked) {
    if (!IsWindowEnabled(control)) return;  // Esc names the button even when disabled
    CloseRequest(entry->spec->id, entry->spec->result != 0 ? entry->spec->result : kIdCancel);
    return;
  }
  DialogEvent event;
  event.kind = DialogEventKind::kCommand;
  event.id = id;
  event.code = code;
  event.control = control;
  const LResult answer = Call(event);
  // A button with a result, say 1, ends the dialog with 1 unless the procedure answered nonzero to
  // keep it open or already ended it during the call.
  if (entry && code == kBnClicked && entry->spec->result != 0 && answer == 0 && !ended_) {
    End(entry->spec->result);
  }
}

void DialogCore::CloseRequest(int id, int result) {
  DialogEvent event;
  event.kind = DialogEventKind::kClose;
  event.id = id;
  if (const Entry* entry = FindEntry(id); entry && id != 0 && !entry->windows.empty()) {
    event.control = entry->windows.front();
  }
  // A nonzero kClose answer vetoes the close; when the procedure ended the dialog itself, its own
  // result stands.
  if (Call(event) == 0 && !ended_) End(result);
}

// The close box carries id 0, so the event names no control and the result is kIdCancel.
void DialogCore::Close() {
  if (!initialized_ || destroyed_) return;
  CloseRequest(0, kIdCancel);
}

LResult DialogCore::Notify(DialogEvent event) {
  if (!initialized_ || destroyed_) return 0;
  event.kind = DialogEventKind::kNotify;
  // Up-down notices are rewritten to name the buddy edit, so the procedure sees the edit's id, not
  // the arrows'.
  if (event.code == kUdnDeltaPos) {
    // The arrows speak for their edit.
    const auto buddy = static_cast<WindowHandle>(SendMessage(event.control, kUdmGetBuddy, 0, 0));
    if (buddy != 0) {
      event.control = buddy;
      event.id = GetControlId(buddy);
    }
  }
  if (event.code == kTcnSelChange || event.code == kTcnSelChanging) {
    event.index = static_cast<int>(SendMessage(event.control, kTcmGetCurSel, 0, 0));
  }
  // Pages are reapplied before the procedure hears the change, so it already sees the new page's
  // controls shown.
  if (event.code == kTcnSelChange) {
    if (const Entry* tab = FindEntry(event.control)) ApplyPages(*tab);
  }
  return Call(event);
}

void DialogCore::Resized(int width, int height) {
  DialogEvent event;
  event.kind = DialogEventKind::kSize;
  event.width = width;
  event.height = height;
  Call(event);
}

// destroyed_ is set only after the call, because Call drops every event once it is true; a second
// Destroying sends nothing.
void DialogCore::Destroying() {
  if (destroyed_) return;
  DialogEvent event;
  event.kind = DialogEventKind::kDestroy;
  Call(event);
  destroyed_ = true;
}

bool DialogCore::Private(std::uint32_t msg, WParam wParam, LParam lParam, LResult& result) {
  if (msg == DialogEndMessage()) {
    // The result travels through a pointer-sized parameter; casting through intptr_t keeps the
    // sign, so -1 arrives as -1.
    End(static_cast<int>(static_cast<std::intptr_t>(wParam)));
    result = 1;
  } else if (msg == DialogShowControlMessage()) {
    result = ShowControl(static_cast<int>(static_cast<std::intptr_t>(wParam)), lParam != 0);
  } else if (msg == DialogDestroyMessage()) {
    DestroyWindow(dialog_);
    result = 1;
  } else if (msg == UiCallMessage()) {
    auto function = reinterpret_cast<UiCallFunction>(wParam);
    // A null function answers 0; RunOnDialogThread decides by its own flag, not this answer,
    // whether the call ran.
    result = function ? function(reinterpret_cast<void*>(lParam)) : 0;
  } else {
    return false;
  }
  return true;
}

// Only the first End counts. A modal loop is woken by a null message to check ended(); a modeless
// dialog is hidden now and destroyed by a posted message, after the handler that called End has
// returned.
void DialogCore::End(int result) {
  if (ended_) return;
  ended_ = true;
  result_ = result;
  if (modal_) {
    PostMessage(dialog_, kWmNull, 0, 0);  // wakes the modal loop
  } else {
    ShowWindow(dialog_, kSwHide);
    PostMessage(dialog_, DialogDestroyMessage(), 0, 0);
  }
}

// A control listed on any page of any tab control other than its selected page is off; a control
// on no page counts as on the active page. Example: id 12 on page 1 while page 0 is selected gives
// false.
bool DialogCore::OnActivePage(int id) const {
  for (const Entry& entry : entries_) {
    if (entry.spec->kind != ControlKind::kTab || entry.windows.empty()) continue;
    const auto& pages = entry.spec->pages;
    const int selected = static_cast<int>(SendMessage(entry.windows.front(), kTcmGetCurSel, 0, 0));
    for (std::size_t page = 0; page < pages.size(); ++page) {
      const auto& ids = pages[page].controls;
      if (std::find(ids.begin(), ids.end(), id) != ids.end() &&
          static_cast<int>(page) != selected) {
        return false;
      }
    }
  }
  return true;
}

void DialogCore::ApplyVisibility(const Entry& entry) {
  const bool show = hidden_.count(entry.spec->id) == 0 && OnActivePage(entry.spec->id);
  // All of an entry's windows switch together, so a spin edit's arrows follow their edit.
  for (WindowHandle window : entry.windows) ShowWindow(window, show ? kSwShow : kSwHide);
}

void DialogCore::ApplyPages(const Entry& tab) {
  for (const TabPage& page : tab.spec->pages) {
    for (int id : page.controls) {
      if (const Entry* entry = FindEntry(id)) ApplyVisibility(*entry);
    }
  }
}

// The wish is recorded in hidden_ even while the control sits on an inactive page, so selecting
// that page later honours it; an unknown id answers false.
bool DialogCore::ShowControl(int id, bool show) {
  const Entry* entry = FindEntry(id);
  if (!entry) return false;
  if (show) {
    hidden_.erase(id);
  } else {
    hidden_.insert(id);
  }
  ApplyVisibility(*entry);
  return true;
}

WindowHandle DialogCore::NextTabStop(WindowHandle from, bool forward) const {
  std::vector<WindowHandle> order;
  for (WindowHandle child = FirstChild(dialog_); child != 0; child = NextSibling(child)) {
    const Entry* entry = FindEntry(child);
    // Only an entry's first window counts, so a spin edit's arrows are not a separate stop.
    if (entry && (entry->spec->style & kCtlTabStop) && entry->windows.front() == child) {
      order.push_back(child);
    }
  }
  if (order.empty()) return 0;
  if (!forward) std::reverse(order.begin(), order.end());
  auto start = std::find(order.begin(), order.end(), from);
  // From B in order A, B, C, forward, the candidates are C, A, then B itself last; a `from`
  // outside the list starts at the first.
  const std::size_t first = start == order.end() ? 0 : (start - order.begin()) + 1;
  for (std::size_t i = 0; i < order.size(); ++i) {
    const WindowHandle candidate = order[(first + i) % order.size()];
    if (IsWindowVisible(candidate) && IsWindowEnabled(candidate)) return candidate;
  }
  return 0;
}

LResult RunOnDialogThread(WindowHandle dialog, LResult (*action)(void*), void* context) {
  struct Call {
    LResult (*action)(void*);
    void* context;
    bool ran = false;
    LResult result = 0;
  };
  Call call{action, context};
  // A lambda with no captures converts to the plain function pointer that UiCallMessage carries.
  UiCallFunction trampoline = [](void* argument) -> LResult {
    auto* c = static_cast<Call*>(argument);
    c->result = c->action(c->context);
    c->ran = true;
    return 1;
  };
  // SendMessage returns only after the handler has run, so the address of the stack-held call
  // stays valid throughout.
  SendMessage(dialog, UiCallMessage(), reinterpret_cast<WParam>(trampoline),
              reinterpret_cast<LParam>(&call));
  // ran stays false when no dialog of this layer handled the message, and the action then runs on
  // the calling thread.
  if (!call.ran) call.result = action(context);
  return call.result;
}

bool IsWithin(WindowHandle window, WindowHandle ancestor) {
  for (; window != 0; window = GetParent(window)) {
    if (window == ancestor) return true;
  }
  return false;
}

}  // namespace plat::common
