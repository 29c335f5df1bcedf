// Typed operations on the controls of a dialog (dialog.h), the same on both
// backends. Each takes the control's window and may be called from any
// thread: it reaches the control's owner thread by sent messages, as the
// system's own control messages do. None produces the notification that a
// user's action would, except where noted; ui_driver.h acts as a user.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dialog.h"

namespace plat {

// What a window is as a control: its kind and the kCtl* flags it shows
// (default button, password, read-only, multi-line, editable, multi-select,
// check boxes). Nothing for a window that is no control of these kinds.
struct ControlInfo {
  ControlKind kind = ControlKind::kStatic;
  unsigned style = 0;
};
std::optional<ControlInfo> DescribeControl(WindowHandle control);

// Text of any control (a drop-down list's selected item). Setting an edit's
// text notifies kEnChange, as the system's single-line edit does.
std::string GetControlText(WindowHandle control);
bool SetControlText(WindowHandle control, std::string_view text);

// Check boxes and radio buttons.
bool IsButtonChecked(WindowHandle button);
void SetButtonChecked(WindowHandle button, bool checked);

// Items of a combo box or a list box. Indexes from 0; -1 = none.
int AddItem(WindowHandle control, std::string_view text);  // returns its index
int InsertItem(WindowHandle control, int index, std::string_view text);
bool DeleteItem(WindowHandle control, int index);
void ClearItems(WindowHandle control);
int ItemCount(WindowHandle control);
std::string ItemText(WindowHandle control, int index);
// The first item equal to `text` (ignoring ASCII case, as the system
// compares), or -1.
int FindItem(WindowHandle control, std::string_view text);
// Selects one item alone (-1: none). An editable combo box takes its text.
bool SelectItem(WindowHandle control, int index);
int SelectedItem(WindowHandle control);
// Every selected item of a multi-select list box, in order.
std::vector<int> SelectedItems(WindowHandle control);

// Spin edits (the "Edit" of a kSpinEdit). The value is the edit's text read
// as a decimal integer, the range's minimum when it is none; it is not
// clamped, so that a procedure can see and correct what was typed. Setting it
// clamps it into the range and sets the text (kEnChange).
int SpinValue(WindowHandle edit);
void SetSpinValue(WindowHandle edit, int value);
bool GetSpinRange(WindowHandle edit, int& min, int& max);
void SetSpinRange(WindowHandle edit, int min, int max);

// Tab controls. Selecting a page shows its controls and hides the other
// pages' ones; the dialog procedure hears of it as kTcnSelChange.
int TabCount(WindowHandle tab);
std::string TabCaption(WindowHandle tab, int index);
int SelectedTab(WindowHandle tab);
bool SelectTab(WindowHandle tab, int index);

// Tree views. An item inserted with hasChildren shows a "+" before it has
// children, for children made when it is first expanded.
TreeItem TreeInsert(WindowHandle tree, TreeItem parent, std::string_view text, LParam value = 0,
                    bool hasChildren = false);  // appended under parent (0: top level)
bool TreeDelete(WindowHandle tree, TreeItem item);
void TreeDeleteChildren(WindowHandle tree, TreeItem item);
void TreeClear(WindowHandle tree);
int TreeCount(WindowHandle tree);
// Expands or collapses an item as a click on its "+" does: the procedure gets
// kTvnItemExpanding (and may refuse, or insert the children), then
// kTvnItemExpanded. False when refused, or when there is nothing to expand.
bool TreeExpand(WindowHandle tree, TreeItem item, bool expand);
bool TreeIsExpanded(WindowHandle tree, TreeItem item);
// Selecting notifies kTvnSelChanging and kTvnSelChanged, as on the system.
bool TreeSelect(WindowHandle tree, TreeItem item);
TreeItem TreeSelected(WindowHandle tree);
std::string TreeText(WindowHandle tree, TreeItem item);
bool TreeSetText(WindowHandle tree, TreeItem item, std::string_view text);
LParam TreeValue(WindowHandle tree, TreeItem item);
// True when the item has children or was marked as having them.
bool TreeHasChildren(WindowHandle tree, TreeItem item);
bool TreeSetHasChildren(WindowHandle tree, TreeItem item, bool hasChildren);
TreeItem TreeFirstChild(WindowHandle tree, TreeItem item);  // item 0: the first top-level item
TreeItem TreeNextSibling(WindowHandle tree, TreeItem item);
TreeItem TreeParent(WindowHandle tree, TreeItem item);
bool TreeEnsureVisible(WindowHandle tree, TreeItem item);

// List views (report style). Items by index from 0.
int ListViewColumnCount(WindowHandle list);
std::string ListViewColumnCaption(WindowHandle list, int column);
int ListViewColumnWidth(WindowHandle list, int column);
bool SetListViewColumnWidth(WindowHandle list, int column, int width);
// Inserts an item at `index` (-1: at the end) with the texts of its columns;
// returns its index, -1 on failure.
int ListViewInsert(WindowHandle list, int index, const std::vector<std::string>& texts,
                   LParam value = 0);
bool ListViewSetText(WindowHandle list, int index, int column, std::string_view text);
std::string ListViewText(WindowHandle list, int index, int column);
LParam ListViewValue(WindowHandle list, int index);
int ListViewCount(WindowHandle list);
bool ListViewDelete(WindowHandle list, int index);
void ListViewClear(WindowHandle list);
// kLvFocused, kLvSelected, kLvChecked.
unsigned ListViewState(WindowHandle list, int index);
// Sets the bits of `mask` to those of `state` on one item (-1: every item).
// The procedure hears of each change as kLvnItemChanged, as on the system.
bool ListViewSetState(WindowHandle list, int index, unsigned mask, unsigned state);
std::vector<int> ListViewSelected(WindowHandle list);
bool ListViewEnsureVisible(WindowHandle list, int index);

// One item as the sort sees it.
struct ListViewRow {
  std::vector<std::string> texts;  // one per column
  LParam value = 0;
};
// Sorts the items: `compare` returns a negative number when a comes before
// b, 0 when they are equal (they keep their order), a positive number
// otherwise.
// States and values move with their items.
using ListViewCompare = std::function<int(const ListViewRow& a, const ListViewRow& b)>;
void ListViewSort(WindowHandle list, const ListViewCompare& compare);

// Status bars: the text of each part.
int StatusPartCount(WindowHandle bar);
bool StatusSetText(WindowHandle bar, int part, std::string_view text);
std::string StatusText(WindowHandle bar, int part);

}  // namespace plat
