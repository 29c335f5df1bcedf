// Acting on dialogs as a user would, for tests and for the stand-in host's
// "ui" commands; the same on both backends.
//
// Every call may come from any thread. An action runs on the dialog's own
// thread (it is handed over by a sent message, which the dialog's message
// loop serves, so it works while a modal dialog runs there) and produces the
// notifications that the system's control produces for the user's action;
// its answer says whether it was done. On a dialog that this layer did not
// make, the action runs on the calling thread, one sent message at a time.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/controls.h"

namespace plat::ui {

// The open dialogs of the process: visible top-level windows of the class
// "#32770", the newest (or top-most) first.
std::vector<WindowHandle> OpenDialogs();
// The first open dialog that is enabled (the one a user can act on: a modal
// dialog disables its owner); 0 when there is none.
WindowHandle ActiveDialog();

// One item of a combo box, list box, tab control, tree view, list view or
// status bar.
struct ItemDump {
  std::vector<std::string> texts;  // a list view's texts of every column, else one
  bool selected = false;
  bool focused = false;            // list view
  bool checked = false;            // list view with check boxes
  bool expanded = false;           // tree view
  bool hasChildren = false;        // tree view: shows a "+" (children or the mark)
  std::vector<ItemDump> children;  // tree view
};

// A window and its descendants as a user would see them.
struct WindowDump {
  std::string className;
  int id = 0;
  std::string text;  // a password edit's text as "*" characters
  ControlInfo info;  // when `isControl`
  bool isControl = false;
  bool enabled = true;
  bool visible = true;
  bool focused = false;
  bool checked = false;  // check box, radio button
  int spinValue = 0;     // the arrows of a spin edit: position and range
  int spinMin = 0;
  int spinMax = 0;
  std::vector<std::string> columns;  // list view: column captions
  std::vector<ItemDump> items;
  std::vector<WindowDump> children;
};

WindowDump Dump(WindowHandle window);

// The dump as text: one line per window, indented by two blanks per level,
// "class id=N "text"" and then its states; item lines below it. Texts are in
// double quotes with "\" and '"' escaped, control characters as \n, \r, \t,
// \xHH. For example:
//   #32770 id=0 "Pr\xe9f\xe9rences"
//     SysTabControl32 id=100
//       page "&G\xe9n\xe9ral" selected
//     Button id=1 "OK" default
//     Button id=201 "Option" checkbox checked disabled
//     Edit id=202 "100" focused
//     ComboBox id=203 "b" dropdownlist
//       item "a"
//       item "b" selected
// States, each written only when it holds: disabled, hidden, focused,
// checked, default, and the kinds checkbox, radio, groupbox, password,
// readonly, multiline, editable, dropdownlist, multiselect, checkboxes;
// "range=MIN..MAX pos=N" for spin arrows.
std::string FormatDump(const WindowDump& dump);

enum class Result {
  kOk,
  kNoDialog,   // the dialog is gone
  kNoControl,  // no control with that identifier
  kNoItem,     // no item with that index or text
  kDisabled,   // the control or its dialog is disabled
  kHidden,     // the control is not visible
  kReadOnly,   // a read-only edit
  kWrongKind,  // the control does not take this action
  kRefused,    // the dialog refused the change (e.g. kTcnSelChanging)
  kUnknownKey,
  kFailed,  // the action broke off (out of memory)
};
const char* ResultText(Result result);

// Types a text into an edit or an editable combo box, replacing its text
// (kEnChange; kCbnEditChange), after moving the focus there. At most the
// edit's limit of characters is taken.
Result SetText(WindowHandle dialog, int id, std::string_view text);

// Clicks a push button, check box or radio button: focus, toggle or check,
// kBnClicked.
Result Click(WindowHandle dialog, int id);

// Selects an item by index or by its text (the first equal one, or else the
// first equal ignoring case) in a combo box, list box (kCbnSelChange,
// kLbnSelChange), tab control (kTcnSelChanging, kTcnSelChange), tree view
// (kTvnSelChanging, kTvnSelChanged; items in depth-first order, collapsed
// ones included) or list view (kLvnItemChanged). With `add`, a multi-select
// list box or list view keeps the other selected items (a Ctrl+click).
Result Select(WindowHandle dialog, int id, int index, bool add = false);
Result Select(WindowHandle dialog, int id, std::string_view text, bool add = false);

// Sets a list view item's check box (kLvnItemChanged), or a check box's
// check by clicking it when it differs.
Result Check(WindowHandle dialog, int id, int index, bool checked);

// Expands or collapses a tree view item (depth-first index), as a click on
// its "+" does.
Result Expand(WindowHandle dialog, int id, int index, bool expand);

// Clicks a column header of a list view: kLvnColumnClick with the column.
Result ClickColumn(WindowHandle dialog, int id, int column);

// Double-clicks a list box, list view or tree view (on its selected item):
// kLbnDblClk or kNmDblClk.
Result DoubleClick(WindowHandle dialog, int id);

// Presses a key: "Enter" (the focused push button, else the default button),
// "Esc" (the cancel button), "Tab" (the next control with a tab stop), "Up"
// and "Down" (a focused spin edit's arrows), "Space" (clicks a focused
// button), "Backspace", or one character typed into the focused control.
Result Key(WindowHandle dialog, std::string_view key);

}  // namespace plat::ui
