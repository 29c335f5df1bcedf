// What a dialog of this layer does with its messages, the same on both
// backends: the procedure's events, buttons that end the dialog, Esc and the
// cancel button, tab pages that show and hide their controls, the dialog's
// private messages. A backend creates the windows and hands the messages
// over, decoded; everything here runs on the dialog's thread.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "platform/control_messages.h"
#include "platform/dialog.h"

namespace plat::common {

// Registered messages that every dialog of this layer answers, whichever
// module made it.
std::uint32_t DialogEndMessage();          // wParam: result
std::uint32_t DialogShowControlMessage();  // wParam: id, lParam: 1 show, 0 hide
std::uint32_t DialogDestroyMessage();      // posted by EndDialog to a modeless dialog
// wParam: a UiCallFunction, lParam: its argument; answers what it returns.
std::uint32_t UiCallMessage();
using UiCallFunction = LResult (*)(void* context);

// The 16-bit halves that the system packs into message parameters (a
// WM_COMMAND wParam: identifier and code; a kDmGetDefId answer).
inline constexpr unsigned kWordBits = 16;
inline constexpr std::uintptr_t kWordMask = 0xFFFF;
inline int LowWord(std::uintptr_t value) { return static_cast<int>(value & kWordMask); }
inline int HighWord(std::uintptr_t value) {
  return static_cast<int>((value >> kWordBits) & kWordMask);
}
inline WParam MakeLong(int low, int high) {
  return (static_cast<WParam>(high) & kWordMask) << kWordBits |
         (static_cast<WParam>(low) & kWordMask);
}
inline int CommandId(WParam wParam) { return LowWord(wParam); }
inline int CommandCode(WParam wParam) { return HighWord(wParam); }
inline WParam MakeCommand(int id, int code) { return MakeLong(id, code); }
// Whether a kDmGetDefId answer names a default button.
inline bool HasDefaultId(LResult answer) {
  return HighWord(static_cast<std::uintptr_t>(answer)) == kDcHasDefId;
}

class DialogCore {
 public:
  DialogCore(const DialogSpec& spec, DialogProc proc, WindowHandle owner, bool modal);
  DialogCore(const DialogCore&) = delete;
  DialogCore& operator=(const DialogCore&) = delete;

  const DialogSpec& spec() const { return spec_; }
  WindowHandle owner() const { return owner_; }
  bool modal() const { return modal_; }
  WindowHandle dialog() const { return dialog_; }
  void Attach(WindowHandle dialog) { dialog_ = dialog; }
  // The windows made for spec().controls[index] (an edit and its arrows for
  // a spin edit).
  void AddControl(std::size_t index, std::vector<WindowHandle> windows);
  // The default push button's identifier (0: none); kDmSetDefId changes it.
  int DefaultId() const { return defaultId_; }
  void SetDefaultId(int id) { defaultId_ = id; }

  // After the controls exist: shows the first page of each tab control and
  // sends kInit. ApplyInitialFocus after the dialog is shown: the control
  // focused in kInit, else the first one with a tab stop.
  void Initialize();
  void ApplyInitialFocus();

  // WM_COMMAND, WM_NOTIFY (decoded by the backend), WM_CLOSE, WM_DESTROY.
  void Command(int id, int code, WindowHandle control);
  LResult Notify(DialogEvent event);
  void Close();
  void Resized(int width, int height);
  void Destroying();
  // The registered messages above; false for any other message.
  bool Private(std::uint32_t msg, WParam wParam, LParam lParam, LResult& result);

  void End(int result);
  bool ended() const { return ended_; }
  int result() const { return result_; }

  bool ShowControl(int id, bool show);
  // The next (or previous) visible, enabled control with a tab stop after
  // `from`, in window order, wrapping round; 0 when there is none.
  WindowHandle NextTabStop(WindowHandle from, bool forward) const;

 private:
  struct Entry {
    const ControlSpec* spec = nullptr;
    std::vector<WindowHandle> windows;
  };
  const Entry* FindEntry(WindowHandle window) const;
  const Entry* FindEntry(int id) const;
  LResult Call(const DialogEvent& event);
  void CloseRequest(int id, int result);
  void ApplyPages(const Entry& tab);
  bool OnActivePage(int id) const;
  void ApplyVisibility(const Entry& entry);

  DialogSpec spec_;
  DialogProc proc_;
  WindowHandle owner_ = 0;
  bool modal_ = true;
  WindowHandle dialog_ = 0;
  std::vector<Entry> entries_;
  std::set<int> hidden_;  // identifiers hidden by their style or ShowControl
  bool initialized_ = false;
  bool destroyed_ = false;
  bool ended_ = false;
  int result_ = 0;
  WindowHandle initialFocus_ = 0;
  int defaultId_ = 0;
};

// Runs `action` on the thread of `dialog` through UiCallMessage, or on the
// calling thread when the dialog does not answer it (gone, or not made by
// this layer).
LResult RunOnDialogThread(WindowHandle dialog, LResult (*action)(void*), void* context);

// True when `window` is `ancestor` or one of its descendants.
bool IsWithin(WindowHandle window, WindowHandle ancestor);

}  // namespace plat::common
