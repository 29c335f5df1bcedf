// Native backend: the control operations that reach a control's state
// directly (tree views, list views, tab captions), the description of a
// control, and the geometry of dialogs.
#include <algorithm>
#include <numeric>

#include "platform/common/control_backend.h"
#include "platform/common/dialog_core.h"
#include "platform/common/text.h"
#include "platform/control_messages.h"
#include "platform/controls.h"
#include "platform/message_queue.h"
#include "platform/native/controls.h"
#include "platform/native/internal.h"

namespace plat {
namespace native {
namespace {

// The nominal screen that the native backend centres windows on.
constexpr int kScreenWidth = 1024;
// CenterWindow centres on this area when it is given no window to centre over.
constexpr int kScreenHeight = 768;

// --- Tree views ----------------------------------------------------------------

void EraseSubtree(TreeState& s, TreeItem item) {
  // Erases the item and all its descendants from the node map without notifying anyone; the item
  // stays in its parent's child list, which TreeDelete removes first.
  TreeNode* node = s.Find(item);
  if (!node) return;
  for (TreeItem child : std::vector<TreeItem>(node->children)) EraseSubtree(s, child);
  if (s.selected == item) s.selected = 0;
  s.nodes.erase(item);
}

// True without any event when the item is already in the asked state. Expanding an item with
// neither children nor the "+" mark fails at once. A non-zero answer to kTvnItemExpanding vetoes
// the change. If the parent's handler added no children, the "+" goes and the result is false.
// Collapsing always gets through to kTvnItemExpanded once the veto passes.
bool Expand(TreeState& s, WindowHandle self, TreeItem item, bool expand) {
  TreeNode* node = s.Find(item);
  if (!node) return false;
  if (node->expanded == expand) return true;
  if (expand && node->children.empty() && !node->childrenMark) return false;
  DialogEvent event;
  event.code = kTvnItemExpanding;
  event.item = item;
  event.expand = expand;
  event.value = node->value;
  if (NotifyEvent(self, event) != 0) return false;
  node = s.Find(item);  // the parent may have changed the tree meanwhile
  if (!node) return false;
  if (expand && node->children.empty()) {
    node->childrenMark = false;  // nothing came: no "+" any more
    return false;
  }
  node->expanded = expand;
  event.code = kTvnItemExpanded;
  NotifyEvent(self, event);
  return true;
}

// Expands the collapsed parents of an item, the top-most first.
void ExpandParents(TreeState& s, WindowHandle self, TreeItem item) {
  // Collected from the item upwards, so for C under B under top-level A this holds [B, A]; the
  // reverse walk expands A, then B. A vetoed expansion does not stop the others.
  std::vector<TreeItem> parents;
  for (TreeNode* node = s.Find(item); node && node->parent != 0; node = s.Find(node->parent)) {
    parents.push_back(node->parent);
  }
  for (auto it = parents.rbegin(); it != parents.rend(); ++it) {
    const TreeNode* node = s.Find(*it);
    if (node && !node->expanded) Expand(s, self, *it, true);
  }
}

// Item 0 clears the selection; an unknown item gives false. Selecting the item already selected
// sends no events. Parents are expanded before kTvnSelChanging, so they stay expanded even when
// the parent then vetoes the change.
bool Select(TreeState& s, WindowHandle self, TreeItem item) {
  if (item != 0 && !s.Find(item)) return false;
  if (item == s.selected) return true;
  if (item != 0) ExpandParents(s, self, item);
  DialogEvent event;
  event.code = kTvnSelChanging;
  event.item = item;
  event.oldItem = s.selected;
  if (const TreeNode* node = s.Find(item)) event.value = node->value;
  if (NotifyEvent(self, event) != 0) return false;
  s.selected = item;
  event.code = kTvnSelChanged;
  NotifyEvent(self, event);
  return true;
}

// --- List views ----------------------------------------------------------------

void ChangeRow(ListData& s, WindowHandle self, std::size_t index, unsigned state) {
  // Out-of-range rows and unchanged states do nothing, so each kLvnItemChanged reports a real
  // change. The state is stored before the event, so the parent reading it back sees the new
  // value.
  if (index >= s.rows.size() || s.rows[index].state == state) return;
  DialogEvent event;
  event.code = kLvnItemChanged;
  event.index = static_cast<int>(index);
  event.oldState = s.rows[index].state;
  event.newState = state;
  event.value = s.rows[index].value;
  s.rows[index].state = state;
  NotifyEvent(self, event);
}

// One item's state, as the system's list view changes it: a single-select
// list keeps one selected item, and one item at most has the focus.
void SetRowState(ListData& s, WindowHandle self, std::size_t index, unsigned mask, unsigned state) {
  // Without the check-box style the checked bit can never be changed.
  if (!(s.style & kCtlCheckBoxes)) mask &= ~kLvChecked;
  if (index >= s.rows.size()) return;
  // Only the bits in mask move: with row state selected|focused, mask kLvSelected and state 0, the
  // target is focused alone. gained holds the bits newly set.
  const unsigned target = (s.rows[index].state & ~mask) | (state & mask);
  const unsigned gained = target & ~s.rows[index].state;
  // The other rows change first, so the parent sees the old selection or focus leave before the
  // new one arrives.
  for (std::size_t i = 0; i < s.rows.size(); ++i) {
    if (i == index) continue;
    unsigned other = s.rows[i].state;
    if ((gained & kLvSelected) && !(s.style & kCtlMultiSelect)) other &= ~kLvSelected;
    if (gained & kLvFocused) other &= ~kLvFocused;
    ChangeRow(s, self, i, other);
  }
  ChangeRow(s, self, index, target);
}

}  // namespace

}  // namespace native

namespace common {
// Lets the shared dialog code notify through the native event path.
LResult NotifyParent(WindowHandle control, const DialogEvent& event) {
  return native::NotifyEvent(control, event);
}
}  // namespace common

using namespace native;

std::optional<ControlInfo> DescribeControl(WindowHandle control) {
  // The arrows of a spin edit are not described, so they count as no control for callers such as
  // StartsGroup.
  if (common::EqualNoCase(GetClassName(control), "msctls_updown32")) return std::nullopt;
  std::optional<ControlInfo> info;
  // CallControl runs the lambda inside the control's own procedure; for a window that is not one
  // of these controls nothing runs and info stays empty.
  CallControl(control, [&](ControlState& state, WindowHandle) {
    info = ControlInfo{state.kind, state.style & common::kDescribedStyles};
  });
  // The default-button flag comes from the dialog, not from the control's stored style.
  if (info && info->kind == ControlKind::kButton && common::IsDefaultButton(control)) {
    info->style |= kCtlDefault;
  }
  return info;
}

int GetControlId(WindowHandle control) { return WindowId(control); }

// --- Tab captions ---------------------------------------------------------------

std::string TabCaption(WindowHandle tab, int index) {
  // An index outside the captions gives empty text.
  return CallAs<TabState>(tab, std::string(), [&](TabState& s, WindowHandle) {
    return index >= 0 && index < static_cast<int>(s.captions.size()) ? s.captions[index]
                                                                     : std::string();
  });
}

// --- Tree views ----------------------------------------------------------------

TreeItem TreeInsert(WindowHandle tree, TreeItem parent, std::string_view text, LParam value,
                    bool hasChildren) {
  // Parent 0 inserts at the top level; an unknown parent gives 0. The new item goes after its last
  // sibling. Handles come from s.next, which TreeClear does not reset, so a cleared tree does not
  // hand out old handles again.
  return CallAs<TreeState>(tree, TreeItem{0}, [&](TreeState& s, WindowHandle) -> TreeItem {
    if (!s.ChildrenOf(parent)) return 0;
    const TreeItem item = s.next++;
    TreeNode node;
    node.text = std::string(text);
    node.value = value;
    node.parent = parent;
    node.childrenMark = hasChildren;
    s.nodes.emplace(item, std::move(node));
    s.ChildrenOf(parent)->push_back(item);
    return item;
  });
}

// Unlinks the item from its siblings, then erases it with its subtree; no events are sent.
bool TreeDelete(WindowHandle tree, TreeItem item) {
  return CallAs<TreeState>(tree, false, [&](TreeState& s, WindowHandle) {
    TreeNode* node = s.Find(item);
    if (!node) return false;
    if (auto* siblings = s.ChildrenOf(node->parent)) std::erase(*siblings, item);
    EraseSubtree(s, item);
    return true;
  });
}

// The children are moved out before erasing; the item's "+" mark and expanded flag are left as
// they are.
void TreeDeleteChildren(WindowHandle tree, TreeItem item) {
  CallAs<TreeState>(tree, 0, [&](TreeState& s, WindowHandle) {
    std::vector<TreeItem>* children = s.ChildrenOf(item);
    if (!children) return 0;
    const std::vector<TreeItem> gone = std::move(*children);
    children->clear();
    for (TreeItem child : gone) EraseSubtree(s, child);
    return 0;
  });
}

// Only the nodes and top level go; s.next keeps counting.
void TreeClear(WindowHandle tree) {
  CallAs<TreeState>(tree, 0, [&](TreeState& s, WindowHandle) {
    s.nodes.clear();
    s.top.clear();
    s.selected = 0;
    return 0;
  });
}

// Counts nodes at every depth, not just the top level.
int TreeCount(WindowHandle tree) {
  return CallAs<TreeState>(
      tree, 0, [](TreeState& s, WindowHandle) { return static_cast<int>(s.nodes.size()); });
}

bool TreeExpand(WindowHandle tree, TreeItem item, bool expand) {
  return CallAs<TreeState>(
      tree, false, [&](TreeState& s, WindowHandle self) { return Expand(s, self, item, expand); });
}

bool TreeIsExpanded(WindowHandle tree, TreeItem item) {
  return CallAs<TreeState>(tree, false, [&](TreeState& s, WindowHandle) {
    const TreeNode* node = s.Find(item);
    return node && node->expanded;
  });
}

bool TreeSelect(WindowHandle tree, TreeItem item) {
  return CallAs<TreeState>(tree, false,
                           [&](TreeState& s, WindowHandle self) { return Select(s, self, item); });
}

TreeItem TreeSelected(WindowHandle tree) {
  return CallAs<TreeState>(tree, TreeItem{0},
                           [](TreeState& s, WindowHandle) { return s.selected; });
}

std::string TreeText(WindowHandle tree, TreeItem item) {
  return CallAs<TreeState>(tree, std::string(), [&](TreeState& s, WindowHandle) {
    const TreeNode* node = s.Find(item);
    return node ? node->text : std::string();
  });
}

bool TreeSetText(WindowHandle tree, TreeItem item, std::string_view text) {
  return CallAs<TreeState>(tree, false, [&](TreeState& s, WindowHandle) {
    TreeNode* node = s.Find(item);
    if (node) node->text = std::string(text);
    return node != nullptr;
  });
}

LParam TreeValue(WindowHandle tree, TreeItem item) {
  return CallAs<TreeState>(tree, LParam{0}, [&](TreeState& s, WindowHandle) {
    const TreeNode* node = s.Find(item);
    return node ? node->value : LParam{0};
  });
}

// True for real children or for the "+" mark alone, which Expand uses to ask the parent for
// children.
bool TreeHasChildren(WindowHandle tree, TreeItem item) {
  return CallAs<TreeState>(tree, false, [&](TreeState& s, WindowHandle) {
    const TreeNode* node = s.Find(item);
    return node && (node->childrenMark || !node->children.empty());
  });
}

bool TreeSetHasChildren(WindowHandle tree, TreeItem item, bool hasChildren) {
  return CallAs<TreeState>(tree, false, [&](TreeState& s, WindowHandle) {
    TreeNode* node = s.Find(item);
    if (node) node->childrenMark = hasChildren;
    return node != nullptr;
  });
}

TreeItem TreeFirstChild(WindowHandle tree, TreeItem item) {
  return CallAs<TreeState>(tree, TreeItem{0}, [&](TreeState& s, WindowHandle) -> TreeItem {
    const std::vector<TreeItem>* children = s.ChildrenOf(item);
    return children && !children->empty() ? children->front() : 0;
  });
}

// Finds the item among its parent's children by linear search; the last sibling, or an unknown
// item, gives 0.
TreeItem TreeNextSibling(WindowHandle tree, TreeItem item) {
  return CallAs<TreeState>(tree, TreeItem{0}, [&](TreeState& s, WindowHandle) -> TreeItem {
    const TreeNode* node = s.Find(item);
    const std::vector<TreeItem>* siblings = node ? s.ChildrenOf(node->parent) : nullptr;
    if (!siblings) return 0;
    auto it = std::find(siblings->begin(), siblings->end(), item);
    return it != siblings->end() && it + 1 != siblings->end() ? *(it + 1) : 0;
  });
}

TreeItem TreeParent(WindowHandle tree, TreeItem item) {
  return CallAs<TreeState>(tree, TreeItem{0}, [&](TreeState& s, WindowHandle) -> TreeItem {
    const TreeNode* node = s.Find(item);
    return node ? node->parent : 0;
  });
}

// The native tree does not scroll, so making visible means expanding the parents.
bool TreeEnsureVisible(WindowHandle tree, TreeItem item) {
  return CallAs<TreeState>(tree, false, [&](TreeState& s, WindowHandle self) {
    if (!s.Find(item)) return false;
    ExpandParents(s, self, item);
    return true;
  });
}

// --- List views ----------------------------------------------------------------

int ListViewColumnCount(WindowHandle list) {
  // Counts the columns given at creation.
  return CallAs<ListData>(
      list, 0, [](ListData& s, WindowHandle) { return static_cast<int>(s.columns.size()); });
}

std::string ListViewColumnCaption(WindowHandle list, int column) {
  return CallAs<ListData>(list, std::string(), [&](ListData& s, WindowHandle) {
    return column >= 0 && column < static_cast<int>(s.columns.size()) ? s.columns[column].caption
                                                                      : std::string();
  });
}

int ListViewColumnWidth(WindowHandle list, int column) {
  return CallAs<ListData>(list, 0, [&](ListData& s, WindowHandle) {
    return column >= 0 && column < static_cast<int>(s.columns.size()) ? s.columns[column].width : 0;
  });
}

bool SetListViewColumnWidth(WindowHandle list, int column, int width) {
  return CallAs<ListData>(list, false, [&](ListData& s, WindowHandle) {
    if (column < 0 || column >= static_cast<int>(s.columns.size())) return false;
    s.columns[column].width = width;
    return true;
  });
}

// The texts are padded or cut to the column count, at least one: with three columns, {"a"} becomes
// {"a", "", ""}. A negative index or one past the end appends. Returns the row's index; no event
// is sent.
int ListViewInsert(WindowHandle list, int index, const std::vector<std::string>& texts,
                   LParam value) {
  return CallAs<ListData>(list, -1, [&](ListData& s, WindowHandle) {
    ListRow row;
    row.texts = texts;
    row.texts.resize(std::max<std::size_t>(s.columns.size(), 1));
    row.value = value;
    const int count = static_cast<int>(s.rows.size());
    const int at = index < 0 || index > count ? count : index;
    s.rows.insert(s.rows.begin() + at, std::move(row));
    return at;
  });
}

bool ListViewSetText(WindowHandle list, int index, int column, std::string_view text) {
  return CallAs<ListData>(list, false, [&](ListData& s, WindowHandle) {
    if (index < 0 || index >= static_cast<int>(s.rows.size())) return false;
    auto& texts = s.rows[index].texts;
    // A row's text count is fixed when the row is inserted, so the column is checked against that.
    if (column < 0 || column >= static_cast<int>(texts.size())) return false;
    texts[column] = std::string(text);
    return true;
  });
}

std::string ListViewText(WindowHandle list, int index, int column) {
  return CallAs<ListData>(list, std::string(), [&](ListData& s, WindowHandle) {
    if (index < 0 || index >= static_cast<int>(s.rows.size())) return std::string();
    const auto& texts = s.rows[index].texts;
    return column >= 0 && column < static_cast<int>(texts.size()) ? texts[column] : std::string();
  });
}

LParam ListViewValue(WindowHandle list, int index) {
  return CallAs<ListData>(list, LParam{0}, [&](ListData& s, WindowHandle) {
    return index >= 0 && index < static_cast<int>(s.rows.size()) ? s.rows[index].value : LParam{0};
  });
}

int ListViewCount(WindowHandle list) {
  return CallAs<ListData>(
      list, 0, [](ListData& s, WindowHandle) { return static_cast<int>(s.rows.size()); });
}

bool ListViewDelete(WindowHandle list, int index) {
  return CallAs<ListData>(list, false, [&](ListData& s, WindowHandle) {
    if (index < 0 || index >= static_cast<int>(s.rows.size())) return false;
    // Rows after the deleted one move up by one; no event is sent.
    s.rows.erase(s.rows.begin() + index);
    return true;
  });
}

void ListViewClear(WindowHandle list) {
  CallAs<ListData>(list, 0, [](ListData& s, WindowHandle) {
    s.rows.clear();
    return 0;
  });
}

unsigned ListViewState(WindowHandle list, int index) {
  return CallAs<native::ListData>(list, 0u, [&](native::ListData& s, WindowHandle) {
    return index >= 0 && index < static_cast<int>(s.rows.size()) ? s.rows[index].state : 0u;
  });
}

// A negative index applies the change to every row; an index past the end gives false.
bool ListViewSetState(WindowHandle list, int index, unsigned mask, unsigned state) {
  return CallAs<native::ListData>(list, false, [&](native::ListData& s, WindowHandle self) {
    if (index >= static_cast<int>(s.rows.size())) return false;
    if (index >= 0) {
      SetRowState(s, self, static_cast<std::size_t>(index), mask, state);
      return true;
    }
    // Each row is set in turn, so in a single-select list, selecting all rows leaves only the last
    // selected: with three rows, row 0 is selected, then row 1 clears it, then row 2 clears row 1.
    for (std::size_t i = 0; i < s.rows.size(); ++i) SetRowState(s, self, i, mask, state);
    return true;
  });
}

// The indices come in row order.
std::vector<int> ListViewSelected(WindowHandle list) {
  std::vector<int> selected;
  CallAs<native::ListData>(list, 0, [&](native::ListData& s, WindowHandle) {
    for (std::size_t i = 0; i < s.rows.size(); ++i) {
      if (s.rows[i].state & kLvSelected) selected.push_back(static_cast<int>(i));
    }
    return 0;
  });
  return selected;
}

// Rows are always visible in the native list, so only the index is checked.
bool ListViewEnsureVisible(WindowHandle list, int index) {
  return index >= 0 && index < ListViewCount(list);
}

void ListViewSort(WindowHandle list, const ListViewCompare& compare) {
  CallAs<native::ListData>(list, 0, [&](native::ListData& s, WindowHandle) {
    // compare sees copies of each row's texts and value, and answers below zero when its first row
    // goes first.
    std::vector<ListViewRow> rows;
    for (const ListRow& row : s.rows) rows.push_back(ListViewRow{row.texts, row.value});
    std::vector<std::size_t> order(s.rows.size());
    std::iota(order.begin(), order.end(), 0);
    // Sorting indices keeps the original order of rows that compare equal; each row then moves
    // whole, state included.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return compare(rows[a], rows[b]) < 0; });
    std::vector<ListRow> sorted;
    for (std::size_t i : order) sorted.push_back(std::move(s.rows[i]));
    s.rows = std::move(sorted);
    return 0;
  });
}

// --- Geometry --------------------------------------------------------------------

bool GetControlRect(WindowHandle control, Rect& rect) { return GetWindowRect(control, rect); }

bool MoveControl(WindowHandle control, const Rect& rect) { return SetWindowRect(control, rect); }

// Native windows have no frame, so the client size is the window rectangle's size.
bool GetClientSize(WindowHandle dialog, int& width, int& height) {
  Rect rect;
  if (!GetWindowRect(dialog, rect)) return false;
  width = rect.right - rect.left;
  height = rect.bottom - rect.top;
  return true;
}

// Keeps the top-left corner, then sends kWmSize with the new width and height packed by MakeLong
// so the dialog can lay out its controls.
bool SetClientSize(WindowHandle dialog, int width, int height) {
  Rect rect;
  if (!GetWindowRect(dialog, rect)) return false;
  SetWindowRect(dialog, Rect{rect.left, rect.top, rect.left + width, rect.top + height});
  SendMessage(dialog, kWmSize, 0, static_cast<LParam>(common::MakeLong(width, height)));
  return true;
}

// A 200 by 100 window on the 1024 by 768 area goes to left (1024 - 200) / 2 = 412 and top (768 -
// 100) / 2 = 334. A window wider than the area gets a negative offset.
bool CenterWindow(WindowHandle window, WindowHandle over) {
  Rect rect, area{0, 0, kScreenWidth, kScreenHeight};
  if (!GetWindowRect(window, rect)) return false;
  if (over != 0) GetWindowRect(over, area);
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  const int left = area.left + ((area.right - area.left) - width) / 2;
  const int top = area.top + ((area.bottom - area.top) - height) / 2;
  return SetWindowRect(window, Rect{left, top, left + width, top + height});
}

}  // namespace plat
