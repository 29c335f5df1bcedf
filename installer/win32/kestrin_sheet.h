// TKestrinSheet: the wizard's Win32 view, a property sheet in wizard mode
// with the pages of dialog templates 102 (operation), 101 (extract) and 103
// (finish).
//
// The view holds no decisions: it forwards every page event to
// TKestrinWizard (page opened and shown, Next, Back, Finish, Cancel, clicks on
// the radio buttons, check boxes and Browse, edits of the folder) and then
// shows the wizard's state in the controls: texts in the user's language,
// checked, enabled and visible controls, the wizard buttons, the sheet's
// Cancel button and the wait cursor. The folder browser (Browse) is the
// view's own. Besides the Win32 backend (win32_installer_system.h) and the
// program's entry point, it is the only part of the installer that calls the
// operating system.
#pragma once

#include <windows.h>

#include <string>

#include "installer/kestrin_main.h"

namespace kestrin {

class TKestrinSheet : public TWizardRunner {
 public:
  // `instance` holds the page templates; `japanese` selects the Japanese
  // control texts.
  TKestrinSheet(HINSTANCE instance, bool japanese) : instance_(instance), japanese_(japanese) {}
  TKestrinSheet(const TKestrinSheet&) = delete;
  TKestrinSheet& operator=(const TKestrinSheet&) = delete;

  // Shows the sheet until the user finishes or cancels it. False when the
  // sheet could not be created; the thread's last error then tells why.
  bool Run(TKestrinWizard& wizard) override;
  // Shows the wizard buttons, the Cancel button and the cursor at once.
  void WizardStateChanged() override;

 private:
  enum TPage { kOperationPage, kExtractPage, kFinishPage, kPageCount };
  // What a page's dialog procedure finds in its window: the view and the page.
  struct TPageContext {
    TKestrinSheet* sheet;
    TPage page;
  };

  static INT_PTR CALLBACK PageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
  void PageCreated(HWND page, TPage which);
  // The reply to a notification of the sheet (the page's DWLP_MSGRESULT).
  LONG_PTR Notified(HWND page, TPage which, UINT code);
  void Command(HWND page, TPage which, int control, int event);
  void Browse(HWND page);

  void SetTexts(HWND page, TPage which);
  void MirrorPage(HWND page, TPage which);
  void MirrorSheet();

  HINSTANCE instance_;
  bool japanese_;
  TKestrinWizard* wizard_ = nullptr;
  HWND sheet_ = nullptr;
  // Set while the view writes into the controls, so that the notifications
  // this causes (EN_CHANGE) are not taken for the user's.
  bool mirroring_ = false;
  // Whether the wait cursor is shown.
  bool waitShown_ = false;
};

}  // namespace kestrin
