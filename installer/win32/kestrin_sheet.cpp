/*
 * Runs the wizard as a modal Win32 property sheet and keeps its controls in step with
 * TKestrinWizard. Run hands each page a TPageContext through PROPSHEETPAGEW::lParam. The static
 * PageProc stores that context in the page's DWLP_USER at WM_INITDIALOG and routes notifications
 * and commands to Notified and Command, which call the wizard. After each event, MirrorPage and
 * MirrorSheet write the wizard's state back; mirroring_ keeps those writes from being taken as
 * user input. sheet_ is set when the first page is created, and both it and wizard_ are cleared
 * when PropertySheetW returns.
 */
#include "installer/win32/kestrin_sheet.h"

#include <commctrl.h>
#include <prsht.h>
#include <shlobj.h>

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "installer/kestrin_page_texts.h"
#include "installer/win32/resource.h"
#include "installer/win32/wide_text.h"

namespace kestrin {
namespace {

void SetText(HWND page, int control, std::string_view text) {
  const std::wstring wide = Widen(text);
  HWND item = GetDlgItem(page, control);
  // Writing an unchanged text would still send EN_CHANGE and repaint.
  const int length = GetWindowTextLengthW(item);
  // The buffer has room for the terminating null; it is then cut to the length so that the
  // comparison ignores the null.
  std::wstring current(static_cast<size_t>(length) + 1, L'\0');
  GetWindowTextW(item, current.data(), length + 1);
  current.resize(static_cast<size_t>(length));
  if (current != wide) SetWindowTextW(item, wide.c_str());
}

std::string GetText(HWND page, int control) {
  HWND item = GetDlgItem(page, control);
  const int length = GetWindowTextLengthW(item);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(item, text.data(), length + 1);
  // The count actually copied is used; a failed read (0) gives an empty string.
  text.resize(static_cast<size_t>(copied > 0 ? copied : 0));
  return Narrow(text);
}

// Goes through SetText, so a label that already shows the text is not rewritten.
void SetPageText(HWND page, int control, TPageTextId id, bool japanese) {
  SetText(page, control, PageText(id, japanese));
}

void Show(HWND page, int control, bool visible) {
  ShowWindow(GetDlgItem(page, control), visible ? SW_SHOW : SW_HIDE);
}

void Enable(HWND page, int control, bool enabled) {
  EnableWindow(GetDlgItem(page, control), enabled ? TRUE : FALSE);
}

void Check(HWND page, int control, bool checked) {
  CheckDlgButton(page, control, checked ? BST_CHECKED : BST_UNCHECKED);
}

bool Checked(HWND page, int control) { return IsDlgButtonChecked(page, control) == BST_CHECKED; }

// TOperation::kExtractOnly, and any value outside the listed cases, selects the extract-only radio
// button.
int RadioOf(TOperation operation) {
  switch (operation) {
    case TOperation::kProgramFolder:
      return IDC_KESTRIN_PROGRAM_FOLDER;
    case TOperation::kDataFolder:
      return IDC_KESTRIN_DATA_FOLDER;
    case TOperation::kExtractOnly:
      break;
  }
  return IDC_KESTRIN_EXTRACT_ONLY;
}

// The reply to PSN_WIZNEXT or PSN_WIZBACK that goes where the wizard said:
// the template of the next page, or -1 to stay.
LONG_PTR PageReply(TPageMove move) {
  switch (move) {
    case TPageMove::kToOperation:
      return IDD_KESTRIN_OPERATION;
    case TPageMove::kToExtract:
      return IDD_KESTRIN_EXTRACT;
    case TPageMove::kToFinish:
      return IDD_KESTRIN_FINISH;
    case TPageMove::kStay:
    // Both stay on the page; cancelling is done separately, by the PSM_PRESSBUTTON that Notified
    // posts.
    case TPageMove::kCancelWizard:
      break;
  }
  return -1;
}

// The folder browser selects the initial folder once it is shown.
int CALLBACK BrowseCallback(HWND browser, UINT message, LPARAM, LPARAM data) {
  if (message == BFFM_INITIALIZED && data != 0) {
    // data is the wide initial-folder string from Browse; TRUE tells the browser it is a path, not
    // an item ID list.
    SendMessageW(browser, BFFM_SETSELECTIONW, TRUE, data);
  }
  return 0;
}

// Frees the item ID list that SHBrowseForFolderW returns, which is allocated with the COM task
// allocator.
struct TItemListFree {
  void operator()(ITEMIDLIST* list) const { CoTaskMemFree(list); }
};

}  // namespace

// contexts, pages and title live on this stack frame. PropertySheetW is modal and returns only
// when the sheet closes, so the pointers stored in lParam and pszTitle stay valid for as long as
// the pages exist.
bool TKestrinSheet::Run(TKestrinWizard& wizard) {
  wizard_ = &wizard;
  const std::wstring title = Widen(wizard.Title());
  std::array<TPageContext, kPageCount> contexts = {TPageContext{this, kOperationPage},
                                                   TPageContext{this, kExtractPage},
                                                   TPageContext{this, kFinishPage}};
  // Must list the templates in the same order as contexts, because page i gets both templates[i]
  // and contexts[i].
  const std::array<int, kPageCount> templates = {IDD_KESTRIN_OPERATION, IDD_KESTRIN_EXTRACT,
                                                 IDD_KESTRIN_FINISH};
  std::array<PROPSHEETPAGEW, kPageCount> pages{};
  for (size_t i = 0; i < pages.size(); ++i) {
    pages[i].dwSize = sizeof(PROPSHEETPAGEW);
    pages[i].dwFlags = PSP_USETITLE;
    pages[i].hInstance = instance_;
    pages[i].pszTemplate = MAKEINTRESOURCEW(templates[i]);
    pages[i].pfnDlgProc = &TKestrinSheet::PageProc;
    pages[i].pszTitle = title.c_str();
    pages[i].lParam = reinterpret_cast<LPARAM>(&contexts[i]);
  }
  PROPSHEETHEADERW header{};
  header.dwSize = sizeof header;
  header.dwFlags = PSH_WIZARD | PSH_PROPSHEETPAGE;
  header.hInstance = instance_;
  header.pszCaption = title.c_str();
  header.nPages = kPageCount;
  header.ppsp = pages.data();
  const INT_PTR result = PropertySheetW(&header);
  // Read at once, because the following calls may overwrite the last error before it is restored
  // for the caller.
  const DWORD error = GetLastError();
  // Once cleared, late page messages are ignored by PageProc and MirrorSheet does nothing, so
  // WizardStateChanged is harmless after Run.
  wizard_ = nullptr;
  sheet_ = nullptr;
  // Only -1 means the sheet could not be created; finishing and cancelling both count as success.
  if (result == -1) {
    SetLastError(error);
    return false;
  }
  return true;
}

void TKestrinSheet::WizardStateChanged() {
  MirrorSheet();
  if (sheet_ != nullptr) {
    // RDW_UPDATENOW paints at once instead of waiting for the message loop's WM_PAINT.
    RedrawWindow(sheet_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  }
}

INT_PTR CALLBACK TKestrinSheet::PageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // For property sheet pages, lParam of WM_INITDIALOG is the page's PROPSHEETPAGEW, whose own
    // lParam is the context Run stored.
    const auto* sheetPage = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
    auto* context = reinterpret_cast<TPageContext*>(sheetPage->lParam);
    SetWindowLongPtrW(page, DWLP_USER, reinterpret_cast<LONG_PTR>(context));
    context->sheet->PageCreated(page, context->page);
    return TRUE;
  }
  auto* context = reinterpret_cast<TPageContext*>(GetWindowLongPtrW(page, DWLP_USER));
  // Messages that arrive before WM_INITDIALOG, or after Run has cleared wizard_, get default
  // handling.
  if (context == nullptr || context->sheet->wizard_ == nullptr) return FALSE;
  switch (message) {
    case WM_NOTIFY: {
      const auto* notify = reinterpret_cast<const NMHDR*>(lParam);
      const LONG_PTR reply = context->sheet->Notified(page, context->page, notify->code);
      // A dialog procedure returns a notification's result through DWLP_MSGRESULT; returning TRUE
      // makes the sheet read it.
      SetWindowLongPtrW(page, DWLP_MSGRESULT, reply);
      return TRUE;
    }
    case WM_COMMAND:
      context->sheet->Command(page, context->page, LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    default:
      return FALSE;
  }
}

void TKestrinSheet::PageCreated(HWND page, TPage which) {
  // Every page's parent is the sheet window.
  sheet_ = GetParent(page);
  SetTexts(page, which);
  if (which == kOperationPage) wizard_->OperationPageOpened();
  if (which == kExtractPage) wizard_->ExtractPageOpened();
  // Mirrored after the wizard's Opened call, so the controls show the state that call produced.
  MirrorPage(page, which);
}

LONG_PTR TKestrinSheet::Notified(HWND page, TPage which, UINT code) {
  TKestrinWizard& wizard = *wizard_;
  switch (code) {
    case PSN_SETACTIVE:
      if (which == kOperationPage) wizard.OperationPageShown();
      if (which == kExtractPage) wizard.ExtractPageShown();
      if (which == kFinishPage) wizard.FinishPageShown();
      MirrorPage(page, which);
      // 0 accepts the activation of this page.
      return 0;
    case PSN_WIZNEXT: {
      TPageMove move = TPageMove::kStay;
      if (which == kOperationPage) move = wizard.OperationPageNext();
      if (which == kExtractPage) move = wizard.ExtractPageNext();
      // Called before replying, so the buttons already match the wizard's decision when the page
      // changes.
      MirrorSheet();
      // Posted: the sheet closes after this notification has been answered.
      if (move == TPageMove::kCancelWizard) PostMessageW(sheet_, PSM_PRESSBUTTON, PSBTN_CANCEL, 0);
      return PageReply(move);
    }
    case PSN_WIZBACK:
      // Back is honoured only from the extract page; from the other pages it stays.
      return PageReply(which == kExtractPage ? TPageMove::kToOperation : TPageMove::kStay);
    case PSN_WIZFINISH:
      wizard.Finish();
      return FALSE;  // the sheet may close
    case PSN_QUERYCANCEL:
      return wizard.Cancel() ? FALSE : TRUE;  // TRUE keeps the sheet open
    default:
      return 0;
  }
}

void TKestrinSheet::Command(HWND page, TPage which, int control, int event) {
  // Without this guard, the EN_CHANGE that MirrorPage's SetText causes on the folder edit would
  // send the written text back to SetExtractFolder.
  if (mirroring_) return;
  TKestrinWizard& wizard = *wizard_;
  if (event == EN_CHANGE && control == IDC_KESTRIN_FOLDER) {
    // Each edit of the folder is forwarded as it happens, not just when the page is left.
    wizard.SetExtractFolder(GetText(page, IDC_KESTRIN_FOLDER));
    return;
  }
  if (event != BN_CLICKED) return;
  switch (control) {
    case IDC_KESTRIN_PROGRAM_FOLDER:
      wizard.SelectOperation(TOperation::kProgramFolder);
      break;
    case IDC_KESTRIN_DATA_FOLDER:
      wizard.SelectOperation(TOperation::kDataFolder);
      break;
    case IDC_KESTRIN_EXTRACT_ONLY:
      wizard.SelectOperation(TOperation::kExtractOnly);
      break;
    case IDC_KESTRIN_BROWSE:
      Browse(page);
      break;
    case IDC_KESTRIN_OPEN_FOLDER:
      wizard.SetOpenFolder(Checked(page, IDC_KESTRIN_OPEN_FOLDER));
      break;
    case IDC_KESTRIN_OPEN_README:
      wizard.SetOpenReadme(Checked(page, IDC_KESTRIN_OPEN_README));
      break;
    case IDC_KESTRIN_RUN_HOST:
      wizard.SetRunHost(Checked(page, IDC_KESTRIN_RUN_HOST));
      break;
    default:
      return;
  }
  // Mirroring after the wizard call makes the controls show what the wizard made of the click,
  // which may differ from what the click itself set.
  MirrorPage(page, which);
}

void TKestrinSheet::Browse(HWND page) {
  const std::wstring initial = Widen(GetText(page, IDC_KESTRIN_FOLDER));
  BROWSEINFOW info{};
  info.hwndOwner = page;
  info.ulFlags = BIF_RETURNONLYFSDIRS;
  info.lpfn = &BrowseCallback;
  info.lParam = reinterpret_cast<LPARAM>(initial.c_str());
  // The unique_ptr frees the list on every return below; a cancelled browser returns null and
  // nothing changes.
  const std::unique_ptr<ITEMIDLIST, TItemListFree> chosen(SHBrowseForFolderW(&info));
  if (!chosen) return;
  wchar_t path[MAX_PATH] = {};
  // Fails for a chosen item that is not a file-system folder; the folder is then left as it was.
  if (!SHGetPathFromIDListW(chosen.get(), path)) return;
  // The new folder reaches the edit control through the MirrorPage that Command runs after Browse;
  // the EN_CHANGE this causes is ignored because mirroring_ is set.
  wizard_->SetExtractFolder(Narrow(path));
}

void TKestrinSheet::SetTexts(HWND page, TPage which) {
  // The labels depend only on the language chosen at construction, so they are set once, when the
  // page is created.
  const bool jp = japanese_;
  switch (which) {
    case kOperationPage:
      SetPageText(page, IDC_KESTRIN_SELECT_OPERATION, TPageTextId::kSelectOperation, jp);
      SetPageText(page, IDC_KESTRIN_PROGRAM_FOLDER, TPageTextId::kInstallToProgramFolder, jp);
      SetPageText(page, IDC_KESTRIN_DATA_FOLDER, TPageTextId::kInstallToDataFolder, jp);
      SetPageText(page, IDC_KESTRIN_EXTRACT_ONLY, TPageTextId::kExtractOnly, jp);
      SetPageText(page, IDC_KESTRIN_CAUTION, TPageTextId::kCaution, jp);
      break;
    case kExtractPage:
      SetPageText(page, IDC_KESTRIN_EXTRACT_INTRO, TPageTextId::kExtractIntro, jp);
      SetPageText(page, IDC_KESTRIN_SPECIFY_FOLDER, TPageTextId::kSpecifyFolder, jp);
      SetPageText(page, IDC_KESTRIN_BROWSE, TPageTextId::kBrowse, jp);
      SetPageText(page, IDC_KESTRIN_OPEN_FOLDER, TPageTextId::kOpenAfterExtract, jp);
      break;
    case kFinishPage:
      SetPageText(page, IDC_KESTRIN_FINISHED, TPageTextId::kFinished, jp);
      SetPageText(page, IDC_KESTRIN_FAILED, TPageTextId::kFailed, jp);
      SetPageText(page, IDC_KESTRIN_RUN_HOST, TPageTextId::kRunHost, jp);
      SetPageText(page, IDC_KESTRIN_OPEN_README, TPageTextId::kOpenReadme, jp);
      break;
    case kPageCount:
      break;
  }
}

void TKestrinSheet::MirrorPage(HWND page, TPage which) {
  const TKestrinWizard& wizard = *wizard_;
  // Kept set while the controls are written, so that their notifications pass through Command
  // unused.
  mirroring_ = true;
  switch (which) {
    case kOperationPage: {
      const TOperationPageState& state = wizard.OperationPage();
      SetText(page, IDC_KESTRIN_INTRO, state.introText);
      // Checks the wizard's choice and clears every other button in that id range.
      CheckRadioButton(page, IDC_KESTRIN_PROGRAM_FOLDER, IDC_KESTRIN_EXTRACT_ONLY,
                       RadioOf(state.selected));
      Enable(page, IDC_KESTRIN_PROGRAM_FOLDER, state.programFolderEnabled);
      Enable(page, IDC_KESTRIN_DATA_FOLDER, state.dataFolderEnabled);
      Show(page, IDC_KESTRIN_CAUTION_FRAME, state.cautionVisible);
      Show(page, IDC_KESTRIN_CAUTION, state.cautionVisible);
      break;
    }
    case kExtractPage: {
      const TExtractPageState& state = wizard.ExtractPage();
      SetText(page, IDC_KESTRIN_FOLDER, state.folder);
      Check(page, IDC_KESTRIN_OPEN_FOLDER, state.openFolder);
      break;
    }
    case kFinishPage: {
      const TFinishPageState& state = wizard.FinishPage();
      Show(page, IDC_KESTRIN_FINISHED, state.succeeded);
      Show(page, IDC_KESTRIN_FAILED, !state.succeeded);
      Check(page, IDC_KESTRIN_RUN_HOST, state.runHostChecked);
      Enable(page, IDC_KESTRIN_RUN_HOST, state.runHostEnabled);
      Check(page, IDC_KESTRIN_OPEN_README, state.openReadmeChecked);
      Enable(page, IDC_KESTRIN_OPEN_README, state.openReadmeEnabled);
      break;
    }
    case kPageCount:
      break;
  }
  mirroring_ = false;
  // Follows every page update, since a page change can also change which wizard buttons are
  // allowed.
  MirrorSheet();
}

void TKestrinSheet::MirrorSheet() {
  // Nothing to do before the first page is created or after Run has returned.
  if (sheet_ == nullptr || wizard_ == nullptr) return;
  const TKestrinWizard& wizard = *wizard_;
  const TWizardButtons& buttons = wizard.Buttons();
  // Built from scratch each time, so any button the wizard no longer allows is turned off.
  DWORD flags = 0;
  if (buttons.back) flags |= PSWIZB_BACK;
  if (buttons.next) flags |= PSWIZB_NEXT;
  if (buttons.finish) flags |= PSWIZB_FINISH;
  PropSheet_SetWizButtons(sheet_, flags);
  EnableWindow(GetDlgItem(sheet_, IDCANCEL), wizard.CancelEnabled() ? TRUE : FALSE);
  // The cursor is only touched when the wait starts or ends, so that the
  // controls keep their own cursors otherwise.
  if (wizard.WaitCursor() != waitShown_) {
    waitShown_ = wizard.WaitCursor();
    SetCursor(LoadCursorW(nullptr, waitShown_ ? IDC_WAIT : IDC_ARROW));
  }
}

}  // namespace kestrin
