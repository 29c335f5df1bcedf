// Dialogs: a description of a dialog and its controls, and running it.
//
// A dialog is described once (controls, identifiers, texts, pixel
// rectangles). The Win32 backend builds it from the system's controls on a
// window of the dialog class "#32770" with the system's default GUI font. The
// native backend builds windows of the same class names that keep the same
// state and answer the same messages, so that dialog code is one code path on
// both, and ui_driver.h can act on it as a user would.
//
// A dialog and its controls belong to the thread that creates them; the
// procedure runs on that thread. The control operations (controls.h) and the
// driver may be used from any thread: they reach the owner thread by sent
// messages. Texts are ANSI (Windows-1252) bytes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/message_box.h"  // kIdOk, kIdCancel
#include "platform/types.h"
#include "platform/window.h"

namespace plat {

enum class ControlKind {
  kStatic,       // "Static": a label
  kEdit,         // "Edit": single-line, password, or multi-line read-only
  kButton,       // "Button": a push button
  kCheckBox,     // "Button": a check box that toggles when clicked
  kRadioButton,  // "Button": checks itself and clears the others of its group
  kGroupBox,     // "Button": a frame with a caption
  kComboBox,     // "ComboBox": drop-down list, or editable with kCtlEditable
  kSpinEdit,     // "Edit" with a "msctls_updown32" beside it
  kTab,          // "SysTabControl32": pages that show and hide other controls
  kListBox,      // "ListBox"
  kTreeView,     // "SysTreeView32"
  kListView,     // "SysListView32" in report style
  kStatusBar,    // "msctls_statusbar32"
};

// Style flags of a control, combined with "|".
inline constexpr unsigned kCtlDefault = 0x0001;   // the default push button (Enter)
inline constexpr unsigned kCtlCancel = 0x0002;    // the cancel button (Esc)
inline constexpr unsigned kCtlPassword = 0x0004;  // edit: shows "*" for each character
// Edit: multi-line, read-only, with a vertical scroll bar.
inline constexpr unsigned kCtlMultiLine = 0x0008;
inline constexpr unsigned kCtlNoWordWrap = 0x0010;   // multi-line edit: long lines scroll sideways
inline constexpr unsigned kCtlTabStop = 0x0020;      // reached with the Tab key
inline constexpr unsigned kCtlGroup = 0x0040;        // starts a group (radio buttons)
inline constexpr unsigned kCtlDisabled = 0x0080;     // created disabled
inline constexpr unsigned kCtlHidden = 0x0100;       // created hidden
inline constexpr unsigned kCtlEditable = 0x0200;     // combo box: the text can be typed
inline constexpr unsigned kCtlMultiSelect = 0x0400;  // list box, list view: several items selected
inline constexpr unsigned kCtlCheckBoxes = 0x0800;   // list view: a check box on each item
inline constexpr unsigned kCtlReadOnly = 0x1000;     // edit: read-only (implied by kCtlMultiLine)

// A spin edit's values. maxDigits limits the characters that can be typed
// (0: no limit).
struct SpinSpec {
  int min = 0;
  int max = 100;
  int step = 1;
  int maxDigits = 0;
};

// A page of a tab control: its caption and the identifiers of the controls
// of the dialog that it shows while it is the selected page.
struct TabPage {
  std::string caption;
  std::vector<int> controls;
};

struct ListColumn {
  std::string caption;
  int width = 0;  // pixels
};

struct ControlSpec {
  ControlKind kind = ControlKind::kStatic;
  int id = 0;        // 0..65535, as the system's messages carry it
  std::string text;  // caption, initial text; a spin edit's initial value
  Rect rect;         // in the dialog's client area, pixels; a combo box's closed height
  unsigned style = 0;
  // A button that ends a modal dialog with this result when it is clicked
  // (0: none). The cancel button ends it with kIdCancel unless it has one.
  int result = 0;
  SpinSpec spin;                    // kSpinEdit
  std::vector<TabPage> pages;       // kTab; the first page is selected at first
  std::vector<ListColumn> columns;  // kListView
  // kStatusBar: widths of its parts; -1 fills the rest. A status bar lies
  // along the bottom of the dialog, whatever its rect, and follows its size.
  std::vector<int> parts;
};

// Dialog style flags.
inline constexpr unsigned kDlgFixedBorder = 0x01;  // a border that cannot be dragged
inline constexpr unsigned kDlgSizable = 0x02;      // a border that can be dragged
inline constexpr unsigned kDlgCenterScreen = 0x04;
inline constexpr unsigned kDlgCenterOwner = 0x08;  // on the screen when there is no owner

struct DialogSpec {
  std::string caption;
  int width = 0;  // client area, pixels
  int height = 0;
  unsigned style = kDlgFixedBorder | kDlgCenterScreen;
  std::vector<ControlSpec> controls;  // in tab order
};

// Notification codes of WM_COMMAND (DialogEventKind::kCommand). Their values
// are the system's.
inline constexpr int kBnClicked = 0;
inline constexpr int kEnSetFocus = 0x0100;
inline constexpr int kEnKillFocus = 0x0200;
inline constexpr int kEnChange = 0x0300;
inline constexpr int kCbnSelChange = 1;
inline constexpr int kCbnSetFocus = 3;
inline constexpr int kCbnKillFocus = 4;
inline constexpr int kCbnEditChange = 5;
inline constexpr int kLbnSelChange = 1;
inline constexpr int kLbnDblClk = 2;

// Notification codes of WM_NOTIFY (DialogEventKind::kNotify).
inline constexpr int kNmDblClk = -3;
inline constexpr int kLvnItemChanged = -101;
inline constexpr int kLvnColumnClick = -108;
inline constexpr int kTvnSelChanging = -401;
inline constexpr int kTvnSelChanged = -402;
inline constexpr int kTvnItemExpanding = -405;
inline constexpr int kTvnItemExpanded = -406;
inline constexpr int kTcnSelChange = -551;
inline constexpr int kTcnSelChanging = -552;
inline constexpr int kUdnDeltaPos = -722;

// A tree view item; 0 = none (as a parent: the top level).
using TreeItem = std::uintptr_t;

// List view item states (DialogEvent::oldState/newState, ListViewState).
inline constexpr unsigned kLvFocused = 0x0001;
inline constexpr unsigned kLvSelected = 0x0002;
inline constexpr unsigned kLvChecked = 0x0100;

enum class DialogEventKind {
  kInit,     // the controls exist, the dialog is not shown yet
  kCommand,  // WM_COMMAND from a control: id, code, control
  kNotify,   // WM_NOTIFY from a control: id, code, control and the fields below
  kClose,    // Esc, the cancel button, or the window's close (id 0)
  kSize,     // the client area has a new size: width, height
  kDestroy,  // the dialog is being destroyed; its controls still exist
};

struct DialogEvent {
  DialogEventKind kind = DialogEventKind::kInit;
  int id = 0;                // the control (a spin edit's arrows report the edit)
  int code = 0;              // notification code
  WindowHandle control = 0;  // the control's window
  TreeItem item = 0;         // tree: the item expanding, or newly selected
  TreeItem oldItem = 0;      // tree: the item selected before
  bool expand = false;       // kTvnItemExpanding/Expanded: true when expanding
  int index = -1;            // list view item or column; tab page; spin position
  int delta = 0;             // kUdnDeltaPos: the change asked for
  int width = 0;             // kSize: the client area
  int height = 0;
  unsigned oldState = 0;  // kLvnItemChanged: kLv* bits before and after
  unsigned newState = 0;
  LParam value = 0;  // the user value of the tree or list view item
};

// The dialog procedure. Its answer counts for:
//   kCommand from a button with a result: non-zero keeps the dialog open;
//   kClose: non-zero keeps the dialog open (0 ends it with kIdCancel or the
//     cancel button's result);
//   kTvnItemExpanding, kTvnSelChanging, kTcnSelChanging, kUdnDeltaPos:
//     non-zero refuses the change.
// It may call EndDialog itself at any time.
using DialogProc = std::function<LResult(WindowHandle dialog, const DialogEvent& event)>;

// Runs a modal dialog owned by `owner` (0: none) on the calling thread: the
// owner is disabled while the dialog pumps the thread's messages (posted and
// sent messages, timers and hooks keep working). Returns the result given to
// EndDialog; -1 when the dialog could not be created; 0 when a quit message
// ended it (the quit is posted again for the outer loop).
int RunModalDialog(const DialogSpec& spec, WindowHandle owner, DialogProc proc);

// Creates and shows a modeless dialog. EndDialog destroys it. Returns 0 on
// failure.
WindowHandle CreateModelessDialog(const DialogSpec& spec, WindowHandle owner, DialogProc proc);

// Ends a dialog of this layer with `result` (a modal one returns it from
// RunModalDialog). False when the window is not such a dialog.
bool EndDialog(WindowHandle dialog, int result);

// The control of `dialog` with identifier `id` (searched among all its
// descendants); 0 when there is none.
WindowHandle GetDlgItem(WindowHandle dialog, int id);
int GetControlId(WindowHandle control);

// Shows or hides a control of a dialog of this layer. A control on a page of
// a tab control is shown only while its page is selected; this sets whether
// it is shown then.
bool ShowControl(WindowHandle dialog, int id, bool show);

// Moves the keyboard focus to a control of a dialog (its owner thread).
bool FocusControl(WindowHandle control);

// Centres a top-level window over another window (0: the screen's work area).
bool CenterWindow(WindowHandle window, WindowHandle over);

// A control's rectangle in its parent's client area, and moving it.
bool GetControlRect(WindowHandle control, Rect& rect);
bool MoveControl(WindowHandle control, const Rect& rect);

// The client size of a dialog; changing it keeps its top-left corner, and
// the procedure hears of it as kSize.
bool GetClientSize(WindowHandle dialog, int& width, int& height);
bool SetClientSize(WindowHandle dialog, int width, int height);

}  // namespace plat
