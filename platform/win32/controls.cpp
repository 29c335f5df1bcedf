// Control operations on Win32 whose messages carry the system's structures:
// tree views, list views, tab captions; and what a window is as a control.
// Each is one or more sent messages, so they work from any thread and on the
// controls of any module of the process.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/common/control_backend.h"
#include "platform/controls.h"
#include "platform/win32/internal.h"

// After the platform's headers, whose names the system's macros would change.
#include <windows.h>
// commctrl.h needs the types of windows.h.
#include <commctrl.h>

#undef GetClassName

namespace plat {
namespace {

// Item texts are read into a buffer of this size.
constexpr int kTextBuffer = 1024;
// State images of a list view with check boxes: 1 clear, 2 checked.
constexpr UINT kUncheckedImage = 1;
constexpr UINT kCheckedImage = 2;
// The state image index sits in the bits from 12 up of a list view item's state: a checked item
// carries 2 << 12 = 0x2000, which ListViewStateBits shifts back down.
constexpr int kStateImageShift = 12;
// The bits of a combo box's style that say which kind it is.
constexpr DWORD kComboTypeMask = 0x3;

HWND Hwnd(WindowHandle window) { return reinterpret_cast<HWND>(window); }
HTREEITEM Hitem(TreeItem item) { return reinterpret_cast<HTREEITEM>(item); }

// SendMessageA returns only once the control's thread has handled the message, so the stack
// buffers that callers pass are filled before they go out of scope.
LRESULT Send(WindowHandle window, UINT msg, WPARAM wParam, LPARAM lParam) {
  return ::SendMessageA(Hwnd(window), msg, wParam, lParam);
}

// Compares case-insensitively; a class that cannot be read never matches, and names longer than
// the 64-character buffer are cut before the comparison.
bool IsClass(HWND hwnd, const char* name) {
  char cls[64] = {};
  return ::GetClassNameA(hwnd, cls, sizeof cls) > 0 && lstrcmpiA(cls, name) == 0;
}

// --- Tree views ----------------------------------------------------------------

bool GetTreeItem(WindowHandle tree, TreeItem item, UINT mask, TVITEMA& out, char* text = nullptr) {
  // The structure is cleared and TVIF_HANDLE always added so the control finds the item by hItem;
  // a text buffer must hold kTextBuffer characters.
  out = {};
  out.mask = mask | TVIF_HANDLE;
  out.hItem = Hitem(item);
  if (text != nullptr) {
    out.pszText = text;
    out.cchTextMax = kTextBuffer;
  }
  return item != 0 && Send(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&out)) != 0;
}

// Returns 0 when there is no item in that relation, for example TVGN_CHILD of a leaf.
TreeItem NextItem(WindowHandle tree, UINT relation, TreeItem item) {
  return static_cast<TreeItem>(
      Send(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(Hitem(item))));
}

// --- List views ----------------------------------------------------------------

UINT SystemState(unsigned state, bool checkBoxes) {
  // With check boxes a state image is always set: kLvSelected | kLvChecked gives LVIS_SELECTED |
  // INDEXTOSTATEIMAGEMASK(2), and kLvSelected alone gives LVIS_SELECTED |
  // INDEXTOSTATEIMAGEMASK(1), the clear box.
  UINT bits = 0;
  if (state & kLvFocused) bits |= LVIS_FOCUSED;
  if (state & kLvSelected) bits |= LVIS_SELECTED;
  if (checkBoxes) {
    bits |= INDEXTOSTATEIMAGEMASK((state & kLvChecked) ? kCheckedImage : kUncheckedImage);
  }
  return bits;
}

bool HasCheckBoxes(WindowHandle list) {
  return (Send(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & LVS_EX_CHECKBOXES) != 0;
}

// Changes only the item's lParam; ListViewSort uses it to put each item's index there during a
// sort and to put the value back afterwards.
bool SetItemParam(WindowHandle list, int index, LPARAM value) {
  LVITEMA item = {};
  item.mask = LVIF_PARAM;
  item.iItem = index;
  item.lParam = value;
  return Send(list, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item)) != 0;
}

// Reaches CompareRows as the sort's context; both pointers point at locals of ListViewSort and are
// valid only while LVM_SORTITEMS runs.
struct SortContext {
  const std::vector<ListViewRow>* rows;
  const ListViewCompare* compare;
};

// The items carry their index before the sort as lParam meanwhile; equal
// rows keep that order.
int CALLBACK CompareRows(LPARAM a, LPARAM b, LPARAM context) {
  // a and b are the lParams ListViewSort gave the items, their indexes before the sort, so they
  // index rows directly.
  const auto* c = reinterpret_cast<const SortContext*>(context);
  int order = 0;
  try {  // nothing may be thrown through the list view
    // A compare that throws counts the two rows as equal, so they keep their earlier order.
    order = (*c->compare)((*c->rows)[a], (*c->rows)[b]);
  } catch (...) {
    order = 0;
  }
  // Any result is cut to -1 or 1; two equal rows at indexes 3 and 5 give -1 below, so 3 stays
  // ahead of 5.
  if (order != 0) return order < 0 ? -1 : 1;
  return a < b ? -1 : (a > b ? 1 : 0);
}

}  // namespace

namespace win32 {
// Only state image 2 reads as checked, so image 1 or no image at all reads as unchecked; for
// example 0x2002 gives kLvSelected | kLvChecked.
unsigned ListViewStateBits(unsigned systemState) {
  unsigned bits = 0;
  if (systemState & LVIS_FOCUSED) bits |= kLvFocused;
  if (systemState & LVIS_SELECTED) bits |= kLvSelected;
  if (((systemState & LVIS_STATEIMAGEMASK) >> kStateImageShift) == kCheckedImage) {
    bits |= kLvChecked;
  }
  return bits;
}
}  // namespace win32

// Sorts a window into a kind by class name and style bits; 0, a destroyed window or a class not
// listed gives std::nullopt.
std::optional<ControlInfo> DescribeControl(WindowHandle control) {
  HWND hwnd = Hwnd(control);
  if (control == 0 || !::IsWindow(hwnd)) return std::nullopt;
  const auto style = static_cast<DWORD>(::GetWindowLongPtrA(hwnd, GWL_STYLE));
  ControlInfo info;
  if (style & WS_TABSTOP) info.style |= kCtlTabStop;
  if (style & WS_GROUP) info.style |= kCtlGroup;
  if (IsClass(hwnd, "Button")) {
    // Only the kinds named here are told apart; every other button type, push buttons among them,
    // is reported as kButton.
    switch (style & BS_TYPEMASK) {
      case BS_CHECKBOX:
      case BS_AUTOCHECKBOX:
      case BS_3STATE:
      case BS_AUTO3STATE:
        info.kind = ControlKind::kCheckBox;
        break;
      case BS_RADIOBUTTON:
      case BS_AUTORADIOBUTTON:
        info.kind = ControlKind::kRadioButton;
        break;
      case BS_GROUPBOX:
        info.kind = ControlKind::kGroupBox;
        break;
      default:
        info.kind = ControlKind::kButton;
        if (common::IsDefaultButton(control)) info.style |= kCtlDefault;
    }
  } else if (IsClass(hwnd, "Static")) {
    info.kind = ControlKind::kStatic;
  } else if (IsClass(hwnd, "Edit")) {
    info.kind = common::SpinArrowsOf(control) != 0 ? ControlKind::kSpinEdit : ControlKind::kEdit;
    if (style & ES_PASSWORD) info.style |= kCtlPassword;
    if (style & ES_READONLY) info.style |= kCtlReadOnly;
    if (style & ES_MULTILINE) {
      info.style |= kCtlMultiLine;
      // The counterpart of CreateControl in dialog.cpp, which turns word wrap off for a multi-line
      // edit by adding ES_AUTOHSCROLL.
      if (style & ES_AUTOHSCROLL) info.style |= kCtlNoWordWrap;
    }
  } else if (IsClass(hwnd, "ComboBox")) {
    info.kind = ControlKind::kComboBox;
    // Of the combo types, simple and drop-down both take typed text; only the drop-down list does
    // not.
    if ((style & kComboTypeMask) != CBS_DROPDOWNLIST) info.style |= kCtlEditable;
  } else if (IsClass(hwnd, "ListBox")) {
    info.kind = ControlKind::kListBox;
    if (style & (LBS_EXTENDEDSEL | LBS_MULTIPLESEL)) info.style |= kCtlMultiSelect;
  } else if (IsClass(hwnd, WC_TABCONTROLA)) {
    info.kind = ControlKind::kTab;
  } else if (IsClass(hwnd, WC_TREEVIEWA)) {
    info.kind = ControlKind::kTreeView;
  } else if (IsClass(hwnd, WC_LISTVIEWA)) {
    info.kind = ControlKind::kListView;
    if (!(style & LVS_SINGLESEL)) info.style |= kCtlMultiSelect;
    if (HasCheckBoxes(control)) info.style |= kCtlCheckBoxes;
  } else if (IsClass(hwnd, STATUSCLASSNAMEA)) {
    info.kind = ControlKind::kStatusBar;
  } else {
    // An unknown class gives nothing, even though its tab stop and group bits were already read.
    return std::nullopt;
  }
  return info;
}

// Only child windows carry a control ID; a top-level window gives 0, since that field holds its
// menu instead.
int GetControlId(WindowHandle control) {
  HWND hwnd = Hwnd(control);
  if ((::GetWindowLongPtrA(hwnd, GWL_STYLE) & WS_CHILD) == 0) return 0;
  return ::GetDlgCtrlID(hwnd);
}

std::string TabCaption(WindowHandle tab, int index) {
  char text[kTextBuffer] = {};
  TCITEMA item = {};
  item.mask = TCIF_TEXT;
  item.pszText = text;
  item.cchTextMax = kTextBuffer;
  if (index < 0 || Send(tab, TCM_GETITEMA, index, reinterpret_cast<LPARAM>(&item)) == 0) {
    return {};
  }
  // Read through item.pszText, since the control may point it at text of its own instead of
  // copying into the buffer.
  return item.pszText != nullptr ? std::string(item.pszText) : std::string();
}

// --- Tree views ----------------------------------------------------------------

TreeItem TreeInsert(WindowHandle tree, TreeItem parent, std::string_view text, LParam value,
                    bool hasChildren) {
  // The copy adds the terminating zero a string_view may lack and lives until the message has
  // returned.
  const std::string copy(text);
  TVINSERTSTRUCTA insert = {};
  insert.hParent = parent != 0 ? Hitem(parent) : TVI_ROOT;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_PARAM;
  insert.item.pszText = const_cast<char*>(copy.c_str());
  insert.item.lParam = value;
  // cChildren = 1 shows a "+" before any child exists, so TreeExpand asks the parent for the
  // children when the item is opened.
  if (hasChildren) {
    insert.item.mask |= TVIF_CHILDREN;
    insert.item.cChildren = 1;
  }
  return static_cast<TreeItem>(Send(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
}

bool TreeDelete(WindowHandle tree, TreeItem item) {
  return item != 0 && Send(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(Hitem(item))) != 0;
}

void TreeDeleteChildren(WindowHandle tree, TreeItem item) {
  if (item == 0) {
    TreeClear(tree);
    return;
  }
  // The first child is asked for anew each time, since the last one is gone; stopping on a failed
  // delete keeps the loop from getting the same child forever.
  while (TreeItem child = NextItem(tree, TVGN_CHILD, item)) {
    if (!TreeDelete(tree, child)) break;
  }
}

void TreeClear(WindowHandle tree) {
  Send(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
}

int TreeCount(WindowHandle tree) { return static_cast<int>(Send(tree, TVM_GETCOUNT, 0, 0)); }

// Opens or closes an item with the notifications a click on its "+" would send; true means the
// item ends in the state asked for.
bool TreeExpand(WindowHandle tree, TreeItem item, bool expand) {
  TVITEMA state;
  if (!GetTreeItem(tree, item, TVIF_STATE, state)) return false;
  if (((state.state & TVIS_EXPANDED) != 0) == expand) return true;
  // Opening needs real children or the "+" flag that TreeInsert's hasChildren sets.
  if (expand && !TreeHasChildren(tree, item)) return false;
  // As the system's control does for a click on the "+": the parent may
  // refuse, or make the children now.
  DialogEvent event;
  event.code = kTvnItemExpanding;
  event.item = item;
  event.expand = expand;
  event.value = TreeValue(tree, item);
  // A non-zero answer from the parent refuses the change, as for TVN_ITEMEXPANDING.
  if (common::NotifyParent(tree, event) != 0) return false;
  if (expand && NextItem(tree, TVGN_CHILD, item) == 0) {
    TreeSetHasChildren(tree, item, false);  // nothing came: no "+" any more
    return false;
  }
  // Marked as expanded once, TVM_EXPAND does not notify a second time.
  TVITEMA once = {};
  once.mask = TVIF_HANDLE | TVIF_STATE;
  once.hItem = Hitem(item);
  once.state = TVIS_EXPANDEDONCE;
  once.stateMask = TVIS_EXPANDEDONCE;
  Send(tree, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&once));
  // The result of TVM_EXPAND is not looked at; true follows once the parent has agreed.
  Send(tree, TVM_EXPAND, expand ? TVE_EXPAND : TVE_COLLAPSE, reinterpret_cast<LPARAM>(Hitem(item)));
  event.code = kTvnItemExpanded;
  common::NotifyParent(tree, event);
  return true;
}

bool TreeIsExpanded(WindowHandle tree, TreeItem item) {
  return item != 0 &&
         (Send(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(Hitem(item)), TVIS_EXPANDED) &
          TVIS_EXPANDED) != 0;
}

bool TreeSelect(WindowHandle tree, TreeItem item) {
  if (Send(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(Hitem(item))) == 0) {
    return false;
  }
  // True only when the message succeeded and reading the selection back finds this item.
  return TreeSelected(tree) == item;
}

TreeItem TreeSelected(WindowHandle tree) { return NextItem(tree, TVGN_CARET, 0); }

std::string TreeText(WindowHandle tree, TreeItem item) {
  char text[kTextBuffer] = {};
  TVITEMA got;
  if (!GetTreeItem(tree, item, TVIF_TEXT, got, text)) return {};
  return got.pszText != nullptr ? std::string(got.pszText) : std::string();
}

bool TreeSetText(WindowHandle tree, TreeItem item, std::string_view text) {
  const std::string copy(text);
  TVITEMA set = {};
  set.mask = TVIF_HANDLE | TVIF_TEXT;
  set.hItem = Hitem(item);
  set.pszText = const_cast<char*>(copy.c_str());
  return item != 0 && Send(tree, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&set)) != 0;
}

LParam TreeValue(WindowHandle tree, TreeItem item) {
  TVITEMA got;
  return GetTreeItem(tree, item, TVIF_PARAM, got) ? got.lParam : 0;
}

bool TreeHasChildren(WindowHandle tree, TreeItem item) {
  TVITEMA got;
  if (!GetTreeItem(tree, item, TVIF_CHILDREN, got)) return false;
  // True when the "+" flag is set or real children exist, so an item inserted with hasChildren
  // counts before it has any.
  return got.cChildren > 0 || NextItem(tree, TVGN_CHILD, item) != 0;
}

bool TreeSetHasChildren(WindowHandle tree, TreeItem item, bool hasChildren) {
  TVITEMA set = {};
  set.mask = TVIF_HANDLE | TVIF_CHILDREN;
  set.hItem = Hitem(item);
  set.cChildren = hasChildren ? 1 : 0;
  return item != 0 && Send(tree, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&set)) != 0;
}

TreeItem TreeFirstChild(WindowHandle tree, TreeItem item) {
  // Item 0 stands for the invisible root, so walking from 0 starts at the first top-level item.
  return item == 0 ? NextItem(tree, TVGN_ROOT, 0) : NextItem(tree, TVGN_CHILD, item);
}

TreeItem TreeNextSibling(WindowHandle tree, TreeItem item) {
  return item == 0 ? 0 : NextItem(tree, TVGN_NEXT, item);
}

TreeItem TreeParent(WindowHandle tree, TreeItem item) {
  return item == 0 ? 0 : NextItem(tree, TVGN_PARENT, item);
}

bool TreeEnsureVisible(WindowHandle tree, TreeItem item) {
  if (item == 0) return false;
  Send(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(Hitem(item)));
  return true;
}

// --- List views ----------------------------------------------------------------

int ListViewColumnCount(WindowHandle list) {
  // Columns are counted from the list's header control; a list without one has 0 columns.
  const auto header = static_cast<WindowHandle>(Send(list, LVM_GETHEADER, 0, 0));
  return header != 0 ? static_cast<int>(Send(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

std::string ListViewColumnCaption(WindowHandle list, int column) {
  char text[kTextBuffer] = {};
  LVCOLUMNA got = {};
  got.mask = LVCF_TEXT;
  got.pszText = text;
  got.cchTextMax = kTextBuffer;
  if (column < 0 || Send(list, LVM_GETCOLUMNA, column, reinterpret_cast<LPARAM>(&got)) == 0) {
    return {};
  }
  return got.pszText != nullptr ? std::string(got.pszText) : std::string();
}

int ListViewColumnWidth(WindowHandle list, int column) {
  if (column < 0 || column >= ListViewColumnCount(list)) return 0;
  return static_cast<int>(Send(list, LVM_GETCOLUMNWIDTH, column, 0));
}

bool SetListViewColumnWidth(WindowHandle list, int column, int width) {
  if (column < 0 || column >= ListViewColumnCount(list)) return false;
  return Send(list, LVM_SETCOLUMNWIDTH, column, MAKELPARAM(width, 0)) != 0;
}

int ListViewInsert(WindowHandle list, int index, const std::vector<std::string>& texts,
                   LParam value) {
  // An index out of range appends: with 4 items, -1 and 9 both insert at 4.
  const int count = ListViewCount(list);
  LVITEMA item = {};
  item.mask = LVIF_TEXT | LVIF_PARAM;
  item.iItem = index < 0 || index > count ? count : index;
  item.pszText = const_cast<char*>(texts.empty() ? "" : texts[0].c_str());
  item.lParam = value;
  const int at = static_cast<int>(Send(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
  if (at < 0) return -1;
  const int columns = ListViewColumnCount(list);
  // Column 0 is already set; texts beyond the column count are dropped, and missing ones leave
  // their columns empty.
  for (int c = 1; c < columns && c < static_cast<int>(texts.size()); ++c) {
    ListViewSetText(list, at, c, texts[c]);
  }
  return at;
}

bool ListViewSetText(WindowHandle list, int index, int column, std::string_view text) {
  // The column limit is at least 1, so column 0 can be set in a list with no columns at all.
  if (index < 0 || index >= ListViewCount(list) || column < 0 ||
      column >= std::max(ListViewColumnCount(list), 1)) {
    return false;
  }
  const std::string copy(text);
  LVITEMA item = {};
  item.iSubItem = column;
  item.pszText = const_cast<char*>(copy.c_str());
  return Send(list, LVM_SETITEMTEXTA, index, reinterpret_cast<LPARAM>(&item)) != 0;
}

std::string ListViewText(WindowHandle list, int index, int column) {
  if (index < 0 || index >= ListViewCount(list) || column < 0) return {};
  char text[kTextBuffer] = {};
  LVITEMA item = {};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = kTextBuffer;
  Send(list, LVM_GETITEMTEXTA, index, reinterpret_cast<LPARAM>(&item));
  return item.pszText != nullptr ? std::string(item.pszText) : std::string();
}

LParam ListViewValue(WindowHandle list, int index) {
  LVITEMA item = {};
  item.mask = LVIF_PARAM;
  item.iItem = index;
  if (index < 0 || Send(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)) == 0) return 0;
  return item.lParam;
}

int ListViewCount(WindowHandle list) {
  return static_cast<int>(Send(list, LVM_GETITEMCOUNT, 0, 0));
}

bool ListViewDelete(WindowHandle list, int index) {
  return index >= 0 && Send(list, LVM_DELETEITEM, index, 0) != 0;
}

void ListViewClear(WindowHandle list) { Send(list, LVM_DELETEALLITEMS, 0, 0); }

unsigned ListViewState(WindowHandle list, int index) {
  if (index < 0 || index >= ListViewCount(list)) return 0;
  return win32::ListViewStateBits(static_cast<UINT>(
      Send(list, LVM_GETITEMSTATE, index, LVIS_FOCUSED | LVIS_SELECTED | LVIS_STATEIMAGEMASK)));
}

bool ListViewSetState(WindowHandle list, int index, unsigned mask, unsigned state) {
  // A negative index passes: it becomes -1 below, which changes every item.
  if (index >= ListViewCount(list)) return false;
  const bool checkBoxes = HasCheckBoxes(list);
  LVITEMA item = {};
  // With mask kLvChecked and state 0 on a list with check boxes, stateMask is LVIS_STATEIMAGEMASK
  // and state INDEXTOSTATEIMAGEMASK(1), the clear box.
  item.stateMask = SystemState(mask, false);
  if ((mask & kLvChecked) && checkBoxes) item.stateMask |= LVIS_STATEIMAGEMASK;
  item.state = SystemState(state, checkBoxes) & item.stateMask;
  // Nothing to change, for example only kLvChecked on a list without check boxes: true with no
  // message.
  if (item.stateMask == 0) return true;
  return Send(list, LVM_SETITEMSTATE, static_cast<WPARAM>(index < 0 ? -1 : index),
              reinterpret_cast<LPARAM>(&item)) != 0;
}

std::vector<int> ListViewSelected(WindowHandle list) {
  std::vector<int> selected;
  // -1 starts from the first item; with items 2 and 5 selected the loop reads 2, 5, then -1 and
  // stops.
  int index = -1;
  while ((index = static_cast<int>(
              Send(list, LVM_GETNEXTITEM, static_cast<WPARAM>(index), LVNI_SELECTED))) >= 0) {
    selected.push_back(index);
  }
  return selected;
}

bool ListViewEnsureVisible(WindowHandle list, int index) {
  return index >= 0 && index < ListViewCount(list) &&
         Send(list, LVM_ENSUREVISIBLE, index, FALSE) != 0;
}

// Every item's texts and value are copied out, each lParam is replaced by the item's index, the
// control sorts through CompareRows, and the values are put back at the items' new places.
void ListViewSort(WindowHandle list, const ListViewCompare& compare) {
  const int count = ListViewCount(list);
  // At least one column is read, so a list with no header still compares by its item texts.
  const int columns = std::max(ListViewColumnCount(list), 1);
  std::vector<ListViewRow> rows(count);
  for (int i = 0; i < count; ++i) {
    for (int c = 0; c < columns; ++c) rows[i].texts.push_back(ListViewText(list, i, c));
    rows[i].value = ListViewValue(list, i);
    SetItemParam(list, i, i);
  }
  SortContext context{&rows, &compare};
  Send(list, LVM_SORTITEMS, reinterpret_cast<WPARAM>(&context),
       reinterpret_cast<LPARAM>(&CompareRows));
  for (int i = 0; i < count; ++i) {
    // The lParam at a new place is the item's old index: an item first at 3 and now at 0 reads 3
    // and gets rows[3].value back.
    const LParam before = ListViewValue(list, i);
    if (before >= 0 && before < count) SetItemParam(list, i, rows[before].value);
  }
}

}  // namespace plat
