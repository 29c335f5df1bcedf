// Native backend: dialog windows ("#32770") and their modal loop.
#include <memory>

#include "platform/common/dialog_core.h"
#include "platform/control_messages.h"
#include "platform/controls.h"
#include "platform/message_queue.h"
#include "platform/native/controls.h"
#include "platform/native/internal.h"
#include "platform/ui_driver.h"

namespace plat {
namespace {

// Dialog windows are matched by this class name, both when created here and when OpenDialogs
// searches the top-level windows.
constexpr char kDialogClass[] = "#32770";

LResult DialogProcedure(common::DialogCore& core, WindowHandle dialog, std::uint32_t msg,
                        WParam wParam, LParam lParam) {
  LResult result = 0;
  // The core sees every message first; when it claims one, the value it wrote into result is
  // returned and the switch below is skipped.
  if (core.Private(msg, wParam, lParam, result)) return result;
  switch (msg) {
    case kWmCommand:
      core.Command(common::CommandId(wParam), common::CommandCode(wParam),
                   static_cast<WindowHandle>(lParam));
      return 0;
    case kWmNotify:
      // A zero lParam answers 0 without calling the core; any other value is read as a pointer to
      // a DialogEvent.
      return lParam != 0 ? core.Notify(*reinterpret_cast<const DialogEvent*>(lParam)) : 0;
    case kWmClose:
      core.Close();
      return 0;
    case kWmSize: {
      const int width = common::LowWord(static_cast<std::uintptr_t>(lParam));
      const int height = common::HighWord(static_cast<std::uintptr_t>(lParam));
      // Status bars follow the bottom edge, as the system's do.
      for (WindowHandle bar = FindChild(dialog, 0, "msctls_statusbar32"); bar != 0;
           bar = FindChild(dialog, bar, "msctls_statusbar32")) {
        Rect rect;
        GetWindowRect(bar, rect);
        // Each bar keeps its own height and is stretched to the full width; for a dialog 300 high
        // and a bar 20 high the new rect runs from y 280 to 300.
        MoveControl(bar, Rect{0, height - (rect.bottom - rect.top), width, height});
      }
      core.Resized(width, height);
      return 0;
    }
    case kWmDestroy:
      // Only the window the core is attached to triggers Destroying.
      if (dialog == core.dialog()) core.Destroying();
      return 0;
    case kDmGetDefId:
      // The answer packs the default id into the low word and kDcHasDefId into the high word; 0
      // means no default is set.
      return core.DefaultId() != 0
                 ? static_cast<LResult>(common::MakeLong(core.DefaultId(), kDcHasDefId))
                 : 0;
    case kDmSetDefId:
      // Only the low word of wParam is kept, and the message always answers 1.
      core.SetDefaultId(common::LowWord(wParam));
      return 1;
    case kWmNextDlgCtl: {
      // lParam's low word set: wParam is the control; else wParam 0 moves on,
      // anything else back.
      const WindowHandle target = common::LowWord(static_cast<std::uintptr_t>(lParam)) != 0
                                      ? static_cast<WindowHandle>(wParam)
                                      : core.NextTabStop(GetFocus(), wParam == 0);
      // Focus moves only to a window inside this dialog, so a handle from elsewhere is ignored.
      if (target != 0 && common::IsWithin(target, dialog)) SetFocus(target);
      return 0;
    }
    default:
      return 0;
  }
}

// Creates the dialog and its controls and sends kInit; null on failure.
std::shared_ptr<common::DialogCore> MakeDialog(const DialogSpec& spec, WindowHandle owner,
                                               DialogProc proc, bool modal) {
  // The lambda below holds its own copy of this shared_ptr, so the procedure's core does not
  // depend on the pointer this function returns.
  auto core = std::make_shared<common::DialogCore>(spec, std::move(proc), owner, modal);
  const WindowHandle dialog = CreateWindow(
      kDialogClass, 0,
      [core](WindowHandle w, std::uint32_t msg, WParam wParam, LParam lParam) {
        return DialogProcedure(*core, w, msg, wParam, lParam);
      },
      spec.caption, Rect{0, 0, spec.width, spec.height});
  // On failure the only reference is dropped and the caller receives null.
  if (dialog == 0) return nullptr;
  core->Attach(dialog);
  if (spec.style & (kDlgCenterScreen | kDlgCenterOwner)) {
    // When both centering flags are set, the owner wins; a 0 window centers on the screen.
    CenterWindow(dialog, (spec.style & kDlgCenterOwner) ? owner : 0);
  }
  // Controls are built from the core's stored spec rather than the caller's argument.
  const DialogSpec& kept = core->spec();
  for (std::size_t i = 0; i < kept.controls.size(); ++i) {
    // Index i ties the spec entry to all of its windows, which is more than one for a spin edit.
    core->AddControl(i, native::CreateControl(dialog, kept, kept.controls[i]));
  }
  // Initialize runs only after every control exists, so its handler can reach them.
  core->Initialize();
  return core;
}

}  // namespace

int RunModalDialog(const DialogSpec& spec, WindowHandle owner, DialogProc proc) {
  auto core = MakeDialog(spec, owner, std::move(proc), true);
  if (!core) return -1;
  const WindowHandle dialog = core->dialog();
  // The system gives the focus back to the owner's window that had it.
  const WindowHandle focusBefore = GetFocus();
  // Only an owner that was enabled is disabled, so an owner that was already disabled stays
  // disabled afterwards.
  const bool disableOwner = owner != 0 && IsWindowEnabled(owner);
  if (disableOwner) EnableWindow(owner, false);
  // The dialog may have ended during Initialize, in which case it is never shown.
  if (!core->ended()) {
    ShowWindow(dialog, kSwShow);
    core->ApplyInitialFocus();
  }
  bool quit = false;
  Message message;
  while (!core->ended() && IsWindow(dialog)) {
    // A false return means a quit message was taken from the queue.
    if (!GetMessage(message)) {
      quit = true;
      break;
    }
    DispatchMessage(message);
  }
  // The owner is enabled again before the dialog is destroyed.
  if (disableOwner) EnableWindow(owner, true);
  DestroyWindow(dialog);
  if (IsWindow(focusBefore)) SetFocus(focusBefore);
  if (quit) {
    // The quit is posted again with its exit code so an outer loop also stops, and the dialog's
    // result is replaced by 0.
    PostQuitMessage(static_cast<int>(message.wParam));
    return 0;
  }
  return core->result();
}

WindowHandle CreateModelessDialog(const DialogSpec& spec, WindowHandle owner, DialogProc proc) {
  auto core = MakeDialog(spec, owner, std::move(proc), false);
  if (!core) return 0;
  // A dialog that ended during Initialize is neither shown nor focused, but its handle is still
  // returned.
  if (!core->ended()) {
    ShowWindow(core->dialog(), kSwShow);
    core->ApplyInitialFocus();
  }
  return core->dialog();
}

namespace ui {

std::vector<WindowHandle> OpenDialogs() {
  std::vector<WindowHandle> dialogs;
  for (WindowHandle w = FindChild(0, 0, kDialogClass); w != 0; w = FindChild(0, w, kDialogClass)) {
    // Hidden dialogs are skipped; each later match goes to the front, which reverses the search
    // order.
    if (IsWindowVisible(w)) dialogs.insert(dialogs.begin(), w);  // the newest first
  }
  return dialogs;
}

}  // namespace ui
}  // namespace plat
