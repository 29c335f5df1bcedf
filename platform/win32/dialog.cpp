// Dialogs on Win32: a window of the system's dialog class made from an
// empty template, the system's controls created in pixels with the default
// GUI font, a dialog procedure that hands the messages to the shared core,
// and the modal loop with the dialog manager's keyboard handling.
//
// Every module that links this backend answers the private messages of
// dialog_core.h for its own dialogs, so the driver and the control
// operations of one module work on the dialogs of another.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/common/control_backend.h"
#include "platform/common/dialog_core.h"
#include "platform/common/text.h"
#include "platform/controls.h"
#include "platform/ui_driver.h"
#include "platform/win32/internal.h"

// After the platform's headers, whose names the system's macros would change.
#include <windows.h>
// commctrl.h needs the types of windows.h.
#include <commctrl.h>

#undef CreateWindow
#undef GetClassName
#undef GetWindowText
#undef SetWindowText
#undef SendMessage
#undef PostMessage
#undef GetMessage
#undef DispatchMessage

namespace plat {
namespace {

// The system's own dialog class; CollectDialog matches windows against this name.
constexpr char kDialogClass[] = "#32770";
// A combo box is created this much taller than it shows closed: the height
// of its drop-down list.
constexpr int kComboListHeight = 160;
// Part widths of a status bar that fill the rest.
constexpr int kRestOfBar = -1;

HWND Hwnd(WindowHandle window) { return reinterpret_cast<HWND>(window); }
WindowHandle Handle(HWND hwnd) { return reinterpret_cast<WindowHandle>(hwnd); }

// A dialog of this module. A modal one lives on RunModalDialog's stack; a
// modeless one belongs to its window and goes once the window is destroyed
// and no call of the dialog procedure is running for it any more.
struct Win32Dialog {
  Win32Dialog(const DialogSpec& spec, DialogProc proc, WindowHandle owner, bool modal)
      : core(spec, std::move(proc), owner, modal) {}
  common::DialogCore core;
  // Procedure frees a modeless dialog only when this falls back to 0, so a destroy inside a nested
  // call never frees the dialog under an outer one.
  int depth = 0;            // calls of the dialog procedure under way
  bool windowGone = false;  // WM_DESTROY seen
};

// Owns each modeless dialog, keyed by its own address so Procedure can erase it with the pointer
// it keeps in DWLP_USER; mu guards the map.
struct ModelessTable {
  std::mutex mu;
  std::map<Win32Dialog*, std::unique_ptr<Win32Dialog>> dialogs;
};

ModelessTable& Modeless() {
  static ModelessTable table;
  return table;
}

// The window bits shared by every control kind: visible unless kCtlHidden.
DWORD WindowStyle(const ControlSpec& c) {
  DWORD style = WS_CHILD;
  if (!(c.style & kCtlHidden)) style |= WS_VISIBLE;
  if (c.style & kCtlDisabled) style |= WS_DISABLED;
  if (c.style & kCtlTabStop) style |= WS_TABSTOP;
  if (c.style & kCtlGroup) style |= WS_GROUP;
  return style;
}

// The control ID goes in the menu parameter, where a child window takes it; every control gets the
// default GUI font, without a redraw.
HWND MakeWindow(DWORD exStyle, const char* className, const std::string& text, DWORD style,
                const Rect& r, HWND dialog, int id) {
  HWND hwnd =
      ::CreateWindowExA(exStyle, className, text.c_str(), style, r.left, r.top, r.right - r.left,
                        r.bottom - r.top, dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                        static_cast<HINSTANCE>(win32::BackendModule()), nullptr);
  if (hwnd != nullptr) {
    ::SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)),
                   FALSE);
  }
  return hwnd;
}

// One control of the spec as windows: usually one, two for a spin edit (edit, then arrows), none
// or a null handle when creation fails, which Build removes.
std::vector<WindowHandle> CreateControl(HWND dialog, const DialogSpec& dialogSpec,
                                        const ControlSpec& c) {
  DWORD style = WindowStyle(c);
  const std::string none;
  switch (c.kind) {
    case ControlKind::kStatic:
      return {Handle(MakeWindow(0, "Static", c.text, style | SS_LEFT, c.rect, dialog, c.id))};
    case ControlKind::kEdit: {
      style |= ES_LEFT;
      if (c.style & kCtlPassword) style |= ES_PASSWORD;
      if (c.style & kCtlReadOnly) style |= ES_READONLY;
      if (c.style & kCtlMultiLine) {
        // A multi-line edit is always created read-only, whether or not kCtlReadOnly is set.
        style |= ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL;
        // Horizontal scrolling is what turns word wrap off; DescribeControl reads it back the same
        // way.
        if (c.style & kCtlNoWordWrap) style |= ES_AUTOHSCROLL | WS_HSCROLL;
      } else {
        style |= ES_AUTOHSCROLL;
      }
      return {Handle(MakeWindow(WS_EX_CLIENTEDGE, "Edit", c.text, style, c.rect, dialog, c.id))};
    }
    case ControlKind::kButton:
      style |= (c.style & kCtlDefault) ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
      return {Handle(MakeWindow(0, "Button", c.text, style, c.rect, dialog, c.id))};
    case ControlKind::kCheckBox:
      return {
          Handle(MakeWindow(0, "Button", c.text, style | BS_AUTOCHECKBOX, c.rect, dialog, c.id))};
    case ControlKind::kRadioButton:
      return {Handle(
          MakeWindow(0, "Button", c.text, style | BS_AUTORADIOBUTTON, c.rect, dialog, c.id))};
    case ControlKind::kGroupBox:
      return {Handle(MakeWindow(0, "Button", c.text, style | BS_GROUPBOX, c.rect, dialog, c.id))};
    case ControlKind::kComboBox: {
      style |= WS_VSCROLL |
               ((c.style & kCtlEditable) ? (CBS_DROPDOWN | CBS_AUTOHSCROLL) : CBS_DROPDOWNLIST);
      Rect r = c.rect;
      // For a 20-pixel rect the window is 180 high; closed, the box shows only its edit height.
      r.bottom += kComboListHeight;
      HWND combo = MakeWindow(0, "ComboBox", none, style, r, dialog, c.id);
      // A drop-down list has no text of its own to set; only an editable combo gets c.text.
      if (combo != nullptr && !c.text.empty() && (c.style & kCtlEditable)) {
        ::SetWindowTextA(combo, c.text.c_str());
      }
      return {Handle(combo)};
    }
    case ControlKind::kSpinEdit: {
      HWND edit = MakeWindow(WS_EX_CLIENTEDGE, "Edit", c.text, style | ES_LEFT | ES_AUTOHSCROLL,
                             c.rect, dialog, c.id);
      if (edit == nullptr) return {};
      if (c.spin.maxDigits > 0) ::SendMessageA(edit, EM_LIMITTEXT, c.spin.maxDigits, 0);
      // The arrows share the edit's visibility and disabled state.
      const DWORD arrowStyle = WS_CHILD | (style & (WS_VISIBLE | WS_DISABLED)) | UDS_SETBUDDYINT |
                               UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS;
      // An empty rect: UDS_ALIGNRIGHT moves the arrows beside the edit once it becomes their
      // buddy.
      HWND arrows = MakeWindow(0, UPDOWN_CLASSA, none, arrowStyle, Rect{}, dialog, 0);
      if (arrows == nullptr) return {Handle(edit)};
      ::SendMessageA(arrows, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit), 0);
      ::SendMessageA(arrows, UDM_SETRANGE32, static_cast<WPARAM>(c.spin.min), c.spin.max);
      // One acceleration entry from the start: each click moves by step.
      UDACCEL accel = {0, static_cast<UINT>(c.spin.step)};
      ::SendMessageA(arrows, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&accel));
      ::SendMessageA(arrows, UDM_SETPOS32, 0, common::ParseDecimal(c.text).value_or(c.spin.min));
      return {Handle(edit), Handle(arrows)};
    }
    case ControlKind::kTab: {
      HWND tab = MakeWindow(0, WC_TABCONTROLA, none, style | WS_CLIPSIBLINGS, c.rect, dialog, c.id);
      if (tab == nullptr) return {};
      for (std::size_t i = 0; i < c.pages.size(); ++i) {
        TCITEMA item = {};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<char*>(c.pages[i].caption.c_str());
        ::SendMessageA(tab, TCM_INSERTITEMA, i, reinterpret_cast<LPARAM>(&item));
      }
      if (!c.pages.empty()) ::SendMessageA(tab, TCM_SETCURSEL, 0, 0);
      // Below the pages' controls, which it would otherwise paint over.
      ::SetWindowPos(tab, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      return {Handle(tab)};
    }
    case ControlKind::kListBox:
      // LBS_NOTIFY makes the list report clicks and selection changes to the dialog;
      // LBS_NOINTEGRALHEIGHT keeps the exact height of the rect.
      style |= LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL;
      if (c.style & kCtlMultiSelect) style |= LBS_EXTENDEDSEL;
      return {Handle(MakeWindow(WS_EX_CLIENTEDGE, "ListBox", none, style, c.rect, dialog, c.id))};
    case ControlKind::kTreeView:
      style |= TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS;
      return {
          Handle(MakeWindow(WS_EX_CLIENTEDGE, WC_TREEVIEWA, none, style, c.rect, dialog, c.id))};
    case ControlKind::kListView: {
      style |= LVS_REPORT | LVS_SHOWSELALWAYS;
      if (!(c.style & kCtlMultiSelect)) style |= LVS_SINGLESEL;
      HWND list = MakeWindow(WS_EX_CLIENTEDGE, WC_LISTVIEWA, none, style, c.rect, dialog, c.id);
      if (list == nullptr) return {};
      // Full-row selection is always on; check boxes only when asked for.
      DWORD extended = LVS_EX_FULLROWSELECT;
      if (c.style & kCtlCheckBoxes) extended |= LVS_EX_CHECKBOXES;
      ::SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, extended, extended);
      for (std::size_t i = 0; i < c.columns.size(); ++i) {
        LVCOLUMNA column = {};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        column.pszText = const_cast<char*>(c.columns[i].caption.c_str());
        column.cx = c.columns[i].width;
        column.iSubItem = static_cast<int>(i);
        ::SendMessageA(list, LVM_INSERTCOLUMNA, i, reinterpret_cast<LPARAM>(&column));
      }
      return {Handle(list)};
    }
    case ControlKind::kStatusBar: {
      if (dialogSpec.style & kDlgSizable) style |= SBARS_SIZEGRIP;
      // An empty rect: a status bar sizes and places itself along the bottom of its parent.
      HWND bar = MakeWindow(0, STATUSCLASSNAMEA, none, style, Rect{}, dialog, c.id);
      if (bar == nullptr) return {};
      if (!c.parts.empty()) {
        // SB_SETPARTS takes right edges, so widths are summed: parts 100, 50, -1 give edges 100,
        // 150, -1, the last part filling the rest.
        std::vector<int> edges;
        int right = 0;
        for (int width : c.parts) {
          right += width;
          edges.push_back(width < 0 ? kRestOfBar : right);
        }
        ::SendMessageA(bar, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
      }
      if (!c.text.empty()) {
        ::SendMessageA(bar, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(c.text.c_str()));
      }
      return {Handle(bar)};
    }
  }
  return {};
}

// Sizable dialogs get a thick frame and minimize and maximize boxes; the others a modal frame.
DWORD DialogStyle(const DialogSpec& spec) {
  DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN | DS_3DLOOK;
  if (spec.style & kDlgSizable) {
    style |= WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  } else {
    style |= DS_MODALFRAME;
  }
  return style;
}

// The controls, the size and place of a dialog, while it is still hidden.
void Build(Win32Dialog& d, HWND hwnd) {
  const DialogSpec& spec = d.core.spec();
  ::SetWindowTextA(hwnd, spec.caption.c_str());
  ::SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)),
                 FALSE);
  // Sized before centering, since CenterWindow uses the window's current outer size.
  SetClientSize(Handle(hwnd), spec.width, spec.height);
  if (spec.style & (kDlgCenterScreen | kDlgCenterOwner)) {
    // For kDlgCenterScreen the owner passed is 0, so CenterWindow falls back on the work area.
    CenterWindow(Handle(hwnd), (spec.style & kDlgCenterOwner) ? d.core.owner() : 0);
  }
  for (std::size_t i = 0; i < spec.controls.size(); ++i) {
    std::vector<WindowHandle> windows = CreateControl(hwnd, spec, spec.controls[i]);
    // Null handles of failed creations are dropped, but AddControl still gets every index i, an
    // empty list for a control that failed.
    std::erase(windows, WindowHandle{0});
    d.core.AddControl(i, std::move(windows));
  }
  // DM_SETDEFID tells the dialog manager which button Enter presses.
  if (d.core.DefaultId() != 0) {
    ::SendMessageA(hwnd, DM_SETDEFID, static_cast<WPARAM>(d.core.DefaultId()), 0);
  }
}

// A notification of a control in the form the core takes; false for the
// ones it does not take.
bool Decode(const NMHDR& header, DialogEvent& event) {
  // Control and ID are filled for every code, also for ones then refused.
  event.control = Handle(header.hwndFrom);
  event.id = static_cast<int>(header.idFrom);
  const int code = static_cast<int>(header.code);
  switch (code) {
    case static_cast<int>(TVN_SELCHANGINGA):
    case static_cast<int>(TVN_SELCHANGINGW):
    case static_cast<int>(TVN_SELCHANGEDA):
    case static_cast<int>(TVN_SELCHANGEDW): {
      // Both the A and W codes are read through the A structure; the fields used here are not
      // text, so they sit at the same places in both.
      const auto& tree = reinterpret_cast<const NMTREEVIEWA&>(header);
      const bool changing =
          code == static_cast<int>(TVN_SELCHANGINGA) || code == static_cast<int>(TVN_SELCHANGINGW);
      event.code = changing ? kTvnSelChanging : kTvnSelChanged;
      event.item = reinterpret_cast<TreeItem>(tree.itemNew.hItem);
      event.oldItem = reinterpret_cast<TreeItem>(tree.itemOld.hItem);
      event.value = tree.itemNew.lParam;
      return true;
    }
    case static_cast<int>(TVN_ITEMEXPANDINGA):
    case static_cast<int>(TVN_ITEMEXPANDINGW):
    case static_cast<int>(TVN_ITEMEXPANDEDA):
    case static_cast<int>(TVN_ITEMEXPANDEDW): {
      const auto& tree = reinterpret_cast<const NMTREEVIEWA&>(header);
      const bool expanding = code == static_cast<int>(TVN_ITEMEXPANDINGA) ||
                             code == static_cast<int>(TVN_ITEMEXPANDINGW);
      event.code = expanding ? kTvnItemExpanding : kTvnItemExpanded;
      event.item = reinterpret_cast<TreeItem>(tree.itemNew.hItem);
      event.expand = (tree.action & TVE_EXPAND) != 0;
      event.value = tree.itemNew.lParam;
      return true;
    }
    case static_cast<int>(LVN_ITEMCHANGED): {
      const auto& list = reinterpret_cast<const NMLISTVIEW&>(header);
      // Only state changes are passed on; text or lParam changes are dropped.
      if (!(list.uChanged & LVIF_STATE)) return false;
      event.code = kLvnItemChanged;
      event.index = list.iItem;
      event.oldState = win32::ListViewStateBits(list.uOldState);
      event.newState = win32::ListViewStateBits(list.uNewState);
      event.value = list.lParam;
      // A change outside focus, selection and check box, such as the cut or drop-highlight bits,
      // reads the same before and after and is dropped.
      return event.oldState != event.newState;
    }
    case static_cast<int>(LVN_COLUMNCLICK):
      event.code = kLvnColumnClick;
      event.index = reinterpret_cast<const NMLISTVIEW&>(header).iSubItem;
      return true;
    case static_cast<int>(TCN_SELCHANGE):
      event.code = kTcnSelChange;
      return true;
    case static_cast<int>(TCN_SELCHANGING):
      event.code = kTcnSelChanging;
      return true;
    case static_cast<int>(UDN_DELTAPOS): {
      const auto& arrows = reinterpret_cast<const NMUPDOWN&>(header);
      event.code = kUdnDeltaPos;
      event.index = arrows.iPos;
      event.delta = arrows.iDelta;
      return true;
    }
    // A double click names an item only in list and tree views: the list view reports the clicked
    // item, the tree view none, so its selection is used; other classes are dropped.
    case static_cast<int>(NM_DBLCLK): {
      char name[32] = {};
      ::GetClassNameA(header.hwndFrom, name, sizeof name);
      event.code = kNmDblClk;
      if (lstrcmpiA(name, WC_LISTVIEWA) == 0) {
        event.index = reinterpret_cast<const NMITEMACTIVATE&>(header).iItem;
      } else if (lstrcmpiA(name, WC_TREEVIEWA) == 0) {
        event.item = TreeSelected(event.control);
      } else {
        return false;
      }
      return true;
    }
    default:
      return false;
  }
}

// A dialog procedure returns its answer to a message through DWLP_MSGRESULT; TRUE tells the system
// the message was handled.
INT_PTR Answer(HWND hwnd, LResult result) {
  ::SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, result);
  return TRUE;
}

INT_PTR Dispatch(Win32Dialog& d, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  common::DialogCore& core = d.core;
  // Checked before the core's private messages, and answered by destroying the window from inside
  // the procedure.
  if (msg == common::DialogDestroyMessage()) {
    ::DestroyWindow(hwnd);
    return TRUE;
  }
  LResult result = 0;
  if (core.Private(msg, wParam, lParam, result)) return Answer(hwnd, result);
  switch (msg) {
    case WM_COMMAND:
      core.Command(LOWORD(wParam), HIWORD(wParam), static_cast<WindowHandle>(lParam));
      return TRUE;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      DialogEvent event;
      // FALSE lets the system handle a notification the core does not take.
      if (header == nullptr || !Decode(*header, event)) return FALSE;
      // The core's answer goes back through DWLP_MSGRESULT, so a handler can, for example, refuse
      // a TVN_SELCHANGING with a non-zero value.
      return Answer(hwnd, core.Notify(event));
    }
    case WM_CLOSE:
      // Closing is left to the core; the window is not destroyed here.
      core.Close();
      return TRUE;
    case WM_SIZE:
      // Status bars follow the bottom edge when told of the new size.
      for (HWND bar = ::FindWindowExA(hwnd, nullptr, STATUSCLASSNAMEA, nullptr); bar != nullptr;
           bar = ::FindWindowExA(hwnd, bar, STATUSCLASSNAMEA, nullptr)) {
        ::SendMessageA(bar, WM_SIZE, 0, 0);
      }
      // lParam carries the new client width and height.
      core.Resized(LOWORD(lParam), HIWORD(lParam));
      return TRUE;
    case WM_DESTROY:
      // The last message the procedure hears of; what comes after finds no
      // dialog behind the window.
      core.Destroying();
      ::SetWindowLongPtrA(hwnd, DWLP_USER, 0);
      d.windowGone = true;
      return FALSE;
    default:
      return FALSE;
  }
}

INT_PTR Procedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Win32Dialog* d = nullptr;
  // The Win32Dialog comes from CreateDialogWindow as the lParam of WM_INITDIALOG and is kept in
  // DWLP_USER for every later message.
  if (msg == WM_INITDIALOG) {
    d = reinterpret_cast<Win32Dialog*>(lParam);
    ::SetWindowLongPtrA(hwnd, DWLP_USER, reinterpret_cast<LONG_PTR>(d));
    d->core.Attach(Handle(hwnd));
    // depth is raised around Build and Initialize so that a dialog destroyed while they run is not
    // freed under them.
    ++d->depth;
    Build(*d, hwnd);
    d->core.Initialize();
    --d->depth;
    return FALSE;  // the focus is set once the dialog is shown
  }
  d = reinterpret_cast<Win32Dialog*>(::GetWindowLongPtrA(hwnd, DWLP_USER));
  // Messages before WM_INITDIALOG or after WM_DESTROY find no dialog and get the default handling.
  if (d == nullptr) return FALSE;
  ++d->depth;
  const INT_PTR handled = Dispatch(*d, hwnd, msg, wParam, lParam);
  // Only the outermost call frees; modal dialogs live on RunModalDialog's stack and are never in
  // the table.
  if (--d->depth == 0 && d->windowGone && !d->core.modal()) {
    // The last call for a destroyed modeless dialog: it goes now.
    ModelessTable& table = Modeless();
    std::lock_guard<std::mutex> lock(table.mu);
    // This deletes d; nothing touches it after.
    table.dialogs.erase(d);
  }
  return handled;
}

// Nothing may be thrown through the system's code that calls this.
INT_PTR CALLBACK DialogProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  try {
    return Procedure(hwnd, msg, wParam, lParam);
  } catch (...) {
    // An exception counts as an unhandled message.
    return FALSE;
  }
}

HWND CreateDialogWindow(Win32Dialog& d, WindowHandle owner) {
  win32::InitCommonControlClasses();
  // An empty template: no menu, the dialog class, no title; the controls
  // come in WM_INITDIALOG, in pixels.
  struct alignas(4) Template {
    // alignas(4): a dialog template must start on a DWORD boundary; the three zero words after the
    // header mean no menu, the system's dialog class and an empty title.
    DLGTEMPLATE header;
    WORD menu;
    WORD windowClass;
    WORD title;
  } tmpl = {};
  tmpl.header.style = DialogStyle(d.core.spec());
  tmpl.header.dwExtendedStyle = WS_EX_CONTROLPARENT;
  // The system sends WM_INITDIALOG, and with it Build and Initialize, before this returns; d
  // arrives there as the lParam.
  return ::CreateDialogIndirectParamA(static_cast<HINSTANCE>(win32::BackendModule()), &tmpl.header,
                                      Hwnd(owner), &DialogProcedure, reinterpret_cast<LPARAM>(&d));
}

// An EnumWindows callback: collects visible top-level windows of this process whose class is the
// dialog class, from any module, and always continues the enumeration.
BOOL CALLBACK CollectDialog(HWND hwnd, LPARAM lParam) {
  DWORD process = 0;
  ::GetWindowThreadProcessId(hwnd, &process);
  char name[16] = {};
  // Message boxes use the same class, so they are collected as well.
  if (process == ::GetCurrentProcessId() && ::IsWindowVisible(hwnd) &&
      ::GetClassNameA(hwnd, name, sizeof name) > 0 && lstrcmpA(name, kDialogClass) == 0) {
    reinterpret_cast<std::vector<WindowHandle>*>(lParam)->push_back(Handle(hwnd));
  }
  return TRUE;
}

}  // namespace

namespace common {

// Sends an event to the control's parent as the system's own WM_NOTIFY would, so a dialog
// procedure of this backend decodes it through Decode like a real notification and its answer
// comes back here.
LResult NotifyParent(WindowHandle control, const DialogEvent& event) {
  HWND hwnd = Hwnd(control);
  HWND parent = ::GetParent(hwnd);
  // A window without a parent has no one to tell: 0.
  if (parent == nullptr) return 0;
  NMHDR header = {};
  header.hwndFrom = hwnd;
  header.idFrom = static_cast<UINT_PTR>(::GetDlgCtrlID(hwnd));
  header.code = static_cast<UINT>(event.code);
  auto send = [&](const void* data) {
    return static_cast<LResult>(
        ::SendMessageA(parent, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(data)));
  };
  switch (event.code) {
    case kTvnSelChanging:
    case kTvnSelChanged:
    case kTvnItemExpanding:
    case kTvnItemExpanded: {
      NMTREEVIEWA tree = {};
      tree.hdr = header;
      const bool expanding = event.code == kTvnItemExpanding || event.code == kTvnItemExpanded;
      // Expand events carry TVE_EXPAND or TVE_COLLAPSE, which Decode reads back; selection events
      // say TVC_UNKNOWN.
      tree.action = expanding ? (event.expand ? TVE_EXPAND : TVE_COLLAPSE) : TVC_UNKNOWN;
      tree.itemNew.mask = TVIF_HANDLE | TVIF_PARAM;
      tree.itemNew.hItem = reinterpret_cast<HTREEITEM>(event.item);
      tree.itemNew.lParam = event.value;
      tree.itemOld.hItem = reinterpret_cast<HTREEITEM>(event.oldItem);
      return send(&tree);
    }
    case kLvnColumnClick: {
      NMLISTVIEW list = {};
      list.hdr = header;
      // A column click concerns no item: iItem is -1.
      list.iItem = -1;
      list.iSubItem = event.index;
      return send(&list);
    }
    case kNmDblClk: {
      NMITEMACTIVATE activate = {};
      activate.hdr = header;
      activate.iItem = event.index;
      return send(&activate);
    }
    case kUdnDeltaPos: {
      NMUPDOWN arrows = {};
      arrows.hdr = header;
      arrows.iPos = event.index;
      arrows.iDelta = event.delta;
      return send(&arrows);
    }
    default:
      // Any other code, tab events among them, sends the bare header.
      return send(&header);
  }
}

}  // namespace common

// Disables the owner and pumps messages until the core ends the dialog, a WM_QUIT arrives or the
// window is gone; returns the core's result, -1 when the window cannot be made and 0 on WM_QUIT.
int RunModalDialog(const DialogSpec& spec, WindowHandle owner, DialogProc proc) {
  Win32Dialog d(spec, std::move(proc), owner, true);
  HWND hwnd = CreateDialogWindow(d, owner);
  if (hwnd == nullptr) return -1;
  // Only an owner that was enabled is disabled, so one already disabled stays so after the dialog.
  const bool disableOwner = owner != 0 && ::IsWindowEnabled(Hwnd(owner));
  if (disableOwner) ::EnableWindow(Hwnd(owner), FALSE);
  // The procedure may have ended the dialog during Initialize; it is then never shown.
  if (!d.core.ended()) {
    ::ShowWindow(hwnd, SW_SHOW);
    d.core.ApplyInitialFocus();
  }
  bool quit = false;
  MSG m = {};
  while (!d.core.ended() && ::IsWindow(hwnd)) {
    const BOOL got = ::GetMessageA(&m, nullptr, 0, 0);
    // 0 is WM_QUIT and -1 an error; both end the loop.
    if (got <= 0) {
      quit = true;
      break;
    }
    // IsDialogMessageA gives the dialog Tab, arrow, Enter and Escape handling.
    if (!::IsDialogMessageA(hwnd, &m)) {
      ::TranslateMessage(&m);
      ::DispatchMessageA(&m);
    }
  }
  // The owner first, so that the system activates it, not another window.
  if (disableOwner) ::EnableWindow(Hwnd(owner), TRUE);
  if (::IsWindow(hwnd)) ::DestroyWindow(hwnd);
  // WM_QUIT was taken off the queue here, so it is posted again with its exit code for the outer
  // loop.
  if (quit) {
    ::PostQuitMessage(static_cast<int>(m.wParam));
    return 0;
  }
  return d.core.result();
}

WindowHandle CreateModelessDialog(const DialogSpec& spec, WindowHandle owner, DialogProc proc) {
  // The table owns the dialog from before its window exists; the window's destruction frees it
  // through Procedure.
  auto owned = std::make_unique<Win32Dialog>(spec, std::move(proc), owner, false);
  Win32Dialog* d = owned.get();
  {
    ModelessTable& table = Modeless();
    std::lock_guard<std::mutex> lock(table.mu);
    table.dialogs.emplace(d, std::move(owned));
  }
  HWND hwnd = CreateDialogWindow(*d, owner);
  // No window: the dialog is dropped again and 0 returned.
  if (hwnd == nullptr) {
    ModelessTable& table = Modeless();
    std::lock_guard<std::mutex> lock(table.mu);
    table.dialogs.erase(d);
    return 0;
  }
  // As for a modal dialog, one ended during Initialize is not shown, yet its handle is still
  // returned.
  if (!d->core.ended()) {
    ::ShowWindow(hwnd, SW_SHOW);
    d->core.ApplyInitialFocus();
  }
  return Handle(hwnd);
}

bool CenterWindow(WindowHandle window, WindowHandle over) {
  RECT rect, area;
  if (!::GetWindowRect(Hwnd(window), &rect)) return false;
  // Without a window to center over, or when its rect cannot be read, the work area of the screen
  // is used.
  if (over == 0 || !::GetWindowRect(Hwnd(over), &area)) {
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  }
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  // For an area from 0 to 1920 and a width of 400, left is 0 + (1920 - 400) / 2 = 760; a window
  // wider than the area gets a left smaller than the area's.
  const int left = area.left + ((area.right - area.left) - width) / 2;
  const int top = area.top + ((area.bottom - area.top) - height) / 2;
  return ::SetWindowPos(Hwnd(window), nullptr, left, top, 0, 0,
                        SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE) != FALSE;
}

bool GetControlRect(WindowHandle control, Rect& rect) {
  RECT r;
  if (!::GetWindowRect(Hwnd(control), &r)) return false;
  ::MapWindowPoints(HWND_DESKTOP, ::GetParent(Hwnd(control)), reinterpret_cast<POINT*>(&r), 2);
  rect = Rect{r.left, r.top, r.right, r.bottom};
  return true;
}

bool MoveControl(WindowHandle control, const Rect& rect) {
  // TRUE repaints the control at its new place.
  return ::MoveWindow(Hwnd(control), rect.left, rect.top, rect.right - rect.left,
                      rect.bottom - rect.top, TRUE) != FALSE;
}

bool GetClientSize(WindowHandle dialog, int& width, int& height) {
  RECT r;
  if (!::GetClientRect(Hwnd(dialog), &r)) return false;
  width = r.right - r.left;
  height = r.bottom - r.top;
  return true;
}

bool SetClientSize(WindowHandle dialog, int width, int height) {
  HWND hwnd = Hwnd(dialog);
  RECT r = {0, 0, width, height};
  const DWORD style = static_cast<DWORD>(::GetWindowLongPtrA(hwnd, GWL_STYLE));
  const DWORD exStyle = static_cast<DWORD>(::GetWindowLongPtrA(hwnd, GWL_EXSTYLE));
  // The outer size is grown by the frame, caption and menu of the window's own styles, so the
  // client area comes out as asked; the position is kept.
  if (!::AdjustWindowRectEx(&r, style, ::GetMenu(hwnd) != nullptr, exStyle)) return false;
  return ::SetWindowPos(hwnd, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                        SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE) != FALSE;
}

namespace ui {

// Lists the visible top-level dialogs of this process, whichever module made them, through
// CollectDialog.
std::vector<WindowHandle> OpenDialogs() {
  std::vector<WindowHandle> dialogs;
  ::EnumWindows(&CollectDialog, reinterpret_cast<LPARAM>(&dialogs));
  return dialogs;
}

}  // namespace ui
}  // namespace plat
