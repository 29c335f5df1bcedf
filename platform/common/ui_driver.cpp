// The user-interface driver, the same on both backends: it acts through the
// typed control operations and the system's messages, on the dialog's thread.
#include "platform/ui_driver.h"

#include <cstdio>
#include <type_traits>
#include <utility>

#include "platform/common/control_backend.h"
#include "platform/common/dialog_core.h"
#include "platform/common/text.h"
#include "platform/control_messages.h"
#include "platform/message_queue.h"

namespace plat::ui {
namespace {

// Runs `action` on the thread of `dialog` and returns what it returns, or
// `failed` when it throws: nothing may be thrown through the dialog's window
// procedure.
template <typename Action>
std::invoke_result_t<Action&> OnDialogThread(WindowHandle dialog,
                                             std::invoke_result_t<Action&> failed, Action action) {
  // The action and its result travel together through the single untyped argument, because the
  // callback below is a lambda without captures and can reach them only through that pointer.
  struct Context {
    Action* action;
    std::invoke_result_t<Action&> result;
  };
  // The result starts out as `failed`. If the action throws, the catch leaves it unchanged and the
  // caller receives `failed`; for example, SetText then returns kFailed.
  Context context{&action, std::move(failed)};
  common::RunOnDialogThread(
      dialog,
      [](void* argument) -> LResult {
        auto* c = static_cast<Context*>(argument);
        // Every exception stops here, so none can pass through the dialog's window procedure. Any
        // value the action had not yet assigned stays as `failed`.
        try {
          c->result = (*c->action)();
        } catch (...) {
        }
        // The answer never travels in this return value; it travels in context.result.
        return 0;
      },
      &context);
  // The context lives in this stack frame, so the callback must have finished before the result is
  // read here.
  return context.result;
}

// Imitates the command a control sends its parent when a user acts on it. The control's id and the
// notification code are combined into the first argument, and the control's handle goes in the
// second.
void SendCommand(WindowHandle control, int code) {
  SendMessage(GetParent(control), kWmCommand, common::MakeCommand(GetControlId(control), code),
              static_cast<LParam>(control));
}

void FocusOn(WindowHandle dialog, WindowHandle control) {
  // The 1 marks the first argument as the window to focus. Key's Tab branch passes 0 and 0
  // instead, which moves to the next control.
  SendMessage(dialog, kWmNextDlgCtl, control, 1);
}

// The control `id` of `dialog` if a user could act on it now.
Result Reach(WindowHandle dialog, int id, WindowHandle& control, ControlInfo& info) {
  // The checks run in a fixed order, so the first failing one decides the result. For example, a
  // control that is both disabled and hidden reports kDisabled. `control` may already be set when
  // a later check fails.
  if (!IsWindow(dialog)) return Result::kNoDialog;
  control = GetDlgItem(dialog, id);
  // A zero handle skips DescribeControl. A window that DescribeControl does not describe counts as
  // no control at all.
  auto described = control != 0 ? DescribeControl(control) : std::nullopt;
  if (!described) return Result::kNoControl;
  info = *described;
  // A disabled dialog blocks all of its controls, even ones that are enabled themselves.
  if (!IsWindowEnabled(dialog) || !IsWindowEnabled(control)) return Result::kDisabled;
  if (!IsWindowVisible(control)) return Result::kHidden;
  return Result::kOk;
}

// Tree items in depth-first order, collapsed ones included.
void CollectTree(WindowHandle tree, TreeItem parent, std::vector<TreeItem>& out) {
  // The order is parent first, then its subtree, then the next sibling. For example, root A with
  // children A1 and A2 followed by root B gives A, A1, A2, B. Select and Expand take indices into
  // this order.
  for (TreeItem item = TreeFirstChild(tree, parent); item != 0;
       item = TreeNextSibling(tree, item)) {
    out.push_back(item);
    CollectTree(tree, item, out);
  }
}

std::vector<TreeItem> TreeItems(WindowHandle tree) {
  std::vector<TreeItem> items;
  // Parent 0 stands for the tree's top level, so the walk starts at the roots.
  CollectTree(tree, 0, items);
  return items;
}

// The texts a user sees for the items of a control, for choosing by text.
std::vector<std::string> ItemTexts(WindowHandle control, ControlKind kind) {
  std::vector<std::string> texts;
  // The index of each text is the index SelectIndex acts on. A list view contributes only its
  // first column. Kinds not listed here give an empty list.
  switch (kind) {
    case ControlKind::kComboBox:
    case ControlKind::kListBox:
      for (int i = 0, n = ItemCount(control); i < n; ++i) texts.push_back(ItemText(control, i));
      break;
    case ControlKind::kTab:
      for (int i = 0, n = TabCount(control); i < n; ++i) texts.push_back(TabCaption(control, i));
      break;
    case ControlKind::kTreeView:
      for (TreeItem item : TreeItems(control)) texts.push_back(TreeText(control, item));
      break;
    case ControlKind::kListView:
      for (int i = 0, n = ListViewCount(control); i < n; ++i) {
        texts.push_back(ListViewText(control, i, 0));
      }
      break;
    default:
      break;
  }
  return texts;
}

int IndexOfText(const std::vector<std::string>& texts, std::string_view text) {
  // An exact match wins before any case-insensitive one. With texts {"abc", "ABC"}, the text "ABC"
  // gives 1 and "Abc" gives 0. When nothing matches, the result is -1.
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (texts[i] == text) return static_cast<int>(i);
  }
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (common::EqualNoCase(texts[i], text)) return static_cast<int>(i);
  }
  return -1;
}

Result SelectIndex(WindowHandle dialog, WindowHandle control, const ControlInfo& info, int index,
                   bool add) {
  // The count comes from the same lists that selection by text searches, so both ways of selecting
  // share one index range.
  const int count = static_cast<int>(ItemTexts(control, info.kind).size());
  switch (info.kind) {
    case ControlKind::kComboBox:
    case ControlKind::kListBox:
    case ControlKind::kTab:
    case ControlKind::kTreeView:
    case ControlKind::kListView:
      // A negative index always gives kNoItem for item kinds. Select by text uses this to tell
      // kNoItem apart from kWrongKind.
      if (index < 0 || index >= count) return Result::kNoItem;
      break;
    default:
      return Result::kWrongKind;
  }
  // The control gets the focus first, as it would from a user's click.
  FocusOn(dialog, control);
  const bool multi = info.style & kCtlMultiSelect;
  switch (info.kind) {
    case ControlKind::kComboBox:
      // After the selection is set, the parent gets the change notification through SendCommand,
      // as it would after a user's choice.
      SendMessage(control, kCbSetCurSel, static_cast<WParam>(index), 0);
      SendCommand(control, kCbnSelChange);
      break;
    case ControlKind::kListBox:
      // In a multi-select list box with `add`, the item is added to the current selection.
      // Otherwise SelectItem handles it.
      if (multi && add) {
        SendMessage(control, kLbSetSel, 1, index);
      } else {
        SelectItem(control, index);
      }
      SendCommand(control, kLbnSelChange);
      break;
    case ControlKind::kTab: {
      // Choosing the page already shown does nothing and sends no notifications.
      if (index == SelectedTab(control)) break;
      DialogEvent event;
      event.code = kTcnSelChanging;
      // The parent may refuse the change with a nonzero answer. The tab then keeps its page and
      // the result is kRefused.
      if (common::NotifyParent(control, event) != 0) return Result::kRefused;
      SendMessage(control, kTcmSetCurSel, static_cast<WParam>(index), 0);
      event.code = kTcnSelChange;
      // The parent's answer after the change is ignored.
      common::NotifyParent(control, event);
      break;
    }
    case ControlKind::kTreeView:
      // The index counts in the same depth-first order as TreeItems.
      if (!TreeSelect(control, TreeItems(control)[index])) return Result::kRefused;
      break;
    case ControlKind::kListView:
      // Without `add`, every other selected item of a multi-select list view is deselected first,
      // so only `index` stays selected.
      if (multi && !add) {
        for (int selected : ListViewSelected(control)) {
          if (selected != index) ListViewSetState(control, selected, kLvSelected, 0);
        }
      }
      // Both the mask and the value name the selected and focused bits, so the item ends up both
      // selected and focused.
      ListViewSetState(control, index, kLvSelected | kLvFocused, kLvSelected | kLvFocused);
      break;
    default:
      break;
  }
  return Result::kOk;
}

// --- Dump ---------------------------------------------------------------------

void DumpTree(WindowHandle tree, TreeItem parent, TreeItem selected, std::vector<ItemDump>& out) {
  // Builds the same depth-first walk as CollectTree, but nested: each item's subtree goes into its
  // own children. An item counts as selected only when it is the one item passed as `selected`.
  for (TreeItem item = TreeFirstChild(tree, parent); item != 0;
       item = TreeNextSibling(tree, item)) {
    ItemDump dump;
    dump.texts.push_back(TreeText(tree, item));
    dump.selected = item == selected;
    dump.expanded = TreeIsExpanded(tree, item);
    dump.hasChildren = TreeHasChildren(tree, item);
    DumpTree(tree, item, selected, dump.children);
    out.push_back(std::move(dump));
  }
}

void DumpItems(WindowHandle w, const ControlInfo& info, WindowDump& d) {
  switch (info.kind) {
    case ControlKind::kCheckBox:
    case ControlKind::kRadioButton:
      d.checked = IsButtonChecked(w);
      break;
    case ControlKind::kComboBox:
    case ControlKind::kListBox: {
      const std::vector<int> selected = SelectedItems(w);
      for (int i = 0, n = ItemCount(w); i < n; ++i) {
        ItemDump item;
        item.texts.push_back(ItemText(w, i));
        // SelectedItems gives indices. An item counts as selected when its index appears among
        // them.
        item.selected = std::find(selected.begin(), selected.end(), i) != selected.end();
        d.items.push_back(std::move(item));
      }
      break;
    }
    case ControlKind::kTab: {
      const int selected = SelectedTab(w);
      for (int i = 0, n = TabCount(w); i < n; ++i) {
        ItemDump item;
        item.texts.push_back(TabCaption(w, i));
        item.selected = i == selected;
        d.items.push_back(std::move(item));
      }
      break;
    }
    case ControlKind::kTreeView:
      DumpTree(w, 0, TreeSelected(w), d.items);
      break;
    case ControlKind::kListView: {
      const int columns = ListViewColumnCount(w);
      for (int c = 0; c < columns; ++c) d.columns.push_back(ListViewColumnCaption(w, c));
      for (int i = 0, n = ListViewCount(w); i < n; ++i) {
        ItemDump item;
        // A list view without columns still yields one text per item, from column 0. With 3
        // columns, each item gets 3 texts.
        for (int c = 0; c < std::max(columns, 1); ++c) item.texts.push_back(ListViewText(w, i, c));
        const unsigned state = ListViewState(w, i);
        item.selected = state & kLvSelected;
        item.focused = state & kLvFocused;
        item.checked = state & kLvChecked;
        d.items.push_back(std::move(item));
      }
      break;
    }
    case ControlKind::kStatusBar:
      // Status bar parts carry only their text; they have no selection or check state.
      for (int i = 0, n = StatusPartCount(w); i < n; ++i) {
        ItemDump item;
        item.texts.push_back(StatusText(w, i));
        d.items.push_back(std::move(item));
      }
      break;
    default:
      break;
  }
}

// The dialog's child that holds `focus` (the system's combo box gives the
// focus to an edit inside it).
WindowHandle FocusedChildOf(WindowHandle dialog, WindowHandle focus) {
  // Climbs from the focused window until its parent is the dialog. For an edit inside a combo box
  // inside the dialog, this gives the combo box.
  while (focus != 0 && GetParent(focus) != dialog && GetParent(focus) != 0) {
    focus = GetParent(focus);
  }
  // The result is 0 when the climb reaches a top-level window instead, meaning the focus lies
  // outside the dialog.
  return focus != 0 && GetParent(focus) == dialog ? focus : 0;
}

WindowDump DumpWindow(WindowHandle w, WindowHandle focus) {
  WindowDump d;
  d.className = GetClassName(w);
  // A top-level window gets id 0 instead of a control id.
  d.id = GetParent(w) != 0 ? GetControlId(w) : 0;
  d.text = GetWindowText(w);
  d.enabled = IsWindowEnabled(w);
  d.visible = IsWindowVisible(w);
  d.focused = w == focus;
  if (auto info = DescribeControl(w)) {
    d.isControl = true;
    d.info = *info;
    // A password's text becomes the same number of '*', so its length shows but its content does
    // not.
    if (info->style & kCtlPassword) d.text.assign(d.text.size(), '*');
    DumpItems(w, *info, d);
    return d;  // the windows inside a system control are its own business
  }
  if (common::EqualNoCase(d.className, "msctls_updown32")) {
    // The spin control's position comes back as the reply. The range is written into spinMin and
    // spinMax through the two addresses passed.
    d.spinValue = static_cast<int>(SendMessage(w, kUdmGetPos32, 0, 0));
    SendMessage(w, kUdmGetRange32, reinterpret_cast<WParam>(&d.spinMin),
                reinterpret_cast<LParam>(&d.spinMax));
    return d;
  }
  // Windows that are neither controls nor spin controls are walked recursively, with the same
  // focus passed down.
  for (WindowHandle child = FirstChild(w); child != 0; child = NextSibling(child)) {
    d.children.push_back(DumpWindow(child, focus));
  }
  return d;
}

// --- Format --------------------------------------------------------------------

std::string Quote(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    // The unsigned copy makes the range test below work even where char is signed.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        // Control bytes and bytes from 0x7F up become \xNN escapes, so each byte of a multi-byte
        // character gets its own escape.
        if (byte < 0x20 || byte >= 0x7F) {
          char hex[8];
          // The escape takes five chars including the terminator, which fits in 8.
          std::snprintf(hex, sizeof hex, "\\x%02x", byte);
          out += hex;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

// Only these kinds get a word. A combo box's word depends on whether it is editable. nullptr means
// FormatWindow adds no word.
const char* KindWord(const ControlInfo& info) {
  switch (info.kind) {
    case ControlKind::kCheckBox:
      return "checkbox";
    case ControlKind::kRadioButton:
      return "radio";
    case ControlKind::kGroupBox:
      return "groupbox";
    case ControlKind::kSpinEdit:
      return "spin";
    case ControlKind::kComboBox:
      return (info.style & kCtlEditable) ? "editable" : "dropdownlist";
    default:
      return nullptr;
  }
}

void FormatItems(const std::vector<ItemDump>& items, const char* word, int depth,
                 std::string& out) {
  for (const ItemDump& item : items) {
    // Each level of depth indents by two spaces.
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += word;
    for (const std::string& text : item.texts) out += " " + Quote(text);
    if (item.selected) out += " selected";
    if (item.focused) out += " focused";
    if (item.checked) out += " checked";
    if (item.expanded) out += " expanded";
    // "children" appears only for a collapsed item, because an expanded item's children appear on
    // the lines that follow.
    if (item.hasChildren && !item.expanded) out += " children";
    out += "\n";
    FormatItems(item.children, word, depth + 1, out);
  }
}

void FormatWindow(const WindowDump& d, int depth, std::string& out) {
  out.append(static_cast<std::size_t>(depth) * 2, ' ');
  // A line reads, for example, `Button id=1 "OK" default` for a default push button, followed by
  // any flags in the fixed order of the table below.
  out += d.className + " id=" + std::to_string(d.id) + " " + Quote(d.text);
  if (d.isControl) {
    if (const char* word = KindWord(d.info)) out += std::string(" ") + word;
    const std::pair<unsigned, const char*> flags[] = {
        {kCtlPassword, "password"},     {kCtlReadOnly, "readonly"},
        {kCtlMultiLine, "multiline"},   {kCtlMultiSelect, "multiselect"},
        {kCtlCheckBoxes, "checkboxes"}, {kCtlDefault, "default"}};
    for (const auto& [flag, word] : flags) {
      if (d.info.style & flag) out += std::string(" ") + word;
    }
  }
  if (!d.enabled) out += " disabled";
  if (!d.visible) out += " hidden";
  if (d.focused) out += " focused";
  if (d.checked) out += " checked";
  if (common::EqualNoCase(d.className, "msctls_updown32")) {
    out += " range=" + std::to_string(d.spinMin) + ".." + std::to_string(d.spinMax) +
           " pos=" + std::to_string(d.spinValue);
  }
  out += "\n";
  // Columns are listed one level deeper than the window and come before its items.
  for (const std::string& column : d.columns) {
    out.append(static_cast<std::size_t>(depth + 1) * 2, ' ');
    out += "column " + Quote(column) + "\n";
  }
  // Items read "page" on a tab control, "part" on a status bar, and "item" on anything else.
  const char* word = "item";
  if (d.isControl && d.info.kind == ControlKind::kTab) word = "page";
  if (d.isControl && d.info.kind == ControlKind::kStatusBar) word = "part";
  FormatItems(d.items, word, depth + 1, out);
  // Child windows come after the items, one level deeper.
  for (const WindowDump& child : d.children) FormatWindow(child, depth + 1, out);
}

}  // namespace

WindowHandle ActiveDialog() {
  // Returns the first enabled dialog in the order OpenDialogs gives, or 0 when none is enabled.
  for (WindowHandle dialog : OpenDialogs()) {
    if (IsWindowEnabled(dialog)) return dialog;
  }
  return 0;
}

WindowDump Dump(WindowHandle window) {
  // If the dump fails on the dialog's thread, the result is an empty WindowDump.
  return OnDialogThread(window, WindowDump{}, [window] {
    WindowHandle focus = GetFocus();
    // Only for a top-level window is the focus mapped to its direct child. For any other window,
    // the raw focused window is compared.
    if (GetParent(window) == 0) focus = FocusedChildOf(window, focus);
    return DumpWindow(window, focus);
  });
}

std::string FormatDump(const WindowDump& dump) {
  std::string out;
  FormatWindow(dump, 0, out);
  return out;
}

const char* ResultText(Result result) {
  switch (result) {
    case Result::kOk:
      return "ok";
    case Result::kNoDialog:
      return "no such dialog";
    case Result::kNoControl:
      return "no such control";
    case Result::kNoItem:
      return "no such item";
    case Result::kDisabled:
      return "disabled";
    case Result::kHidden:
      return "hidden";
    case Result::kReadOnly:
      return "read-only";
    case Result::kWrongKind:
      return "not for this control";
    case Result::kRefused:
      return "refused";
    case Result::kUnknownKey:
      return "unknown key";
    case Result::kFailed:
      return "failed";
  }
  // This is reached only for a value outside the named results.
  return "?";
}

Result SetText(WindowHandle dialog, int id, std::string_view text) {
  // The copy supplies the terminating null that kWmSetText needs, which a string_view need not
  // have.
  const std::string wanted(text);
  return OnDialogThread(dialog, Result::kFailed, [&]() -> Result {
    WindowHandle control = 0;
    ControlInfo info;
    if (Result r = Reach(dialog, id, control, info); r != Result::kOk) return r;
    if (info.kind == ControlKind::kEdit || info.kind == ControlKind::kSpinEdit) {
      // A read-only edit is refused before it gets the focus.
      if (info.style & kCtlReadOnly) return Result::kReadOnly;
      FocusOn(dialog, control);
      std::string typed = wanted;
      const LResult limit = SendMessage(control, kEmGetLimitText, 0, 0);
      // The text is cut to the edit's limit when the limit is positive. With a limit of 5,
      // "abcdefgh" becomes "abcde"; a limit of 0 cuts nothing.
      if (limit > 0 && typed.size() > static_cast<std::size_t>(limit)) typed.resize(limit);
      // The edit itself notifies kEnChange.
      SendMessage(control, kWmSetText, 0, reinterpret_cast<LParam>(typed.c_str()));
      return Result::kOk;
    }
    // An editable combo box receives the whole text, uncut, and its parent gets kCbnEditChange.
    if (info.kind == ControlKind::kComboBox && (info.style & kCtlEditable)) {
      FocusOn(dialog, control);
      SendMessage(control, kWmSetText, 0, reinterpret_cast<LParam>(wanted.c_str()));
      SendCommand(control, kCbnEditChange);
      return Result::kOk;
    }
    return Result::kWrongKind;
  });
}

Result Click(WindowHandle dialog, int id) {
  return OnDialogThread(dialog, Result::kFailed, [&]() -> Result {
    WindowHandle control = 0;
    ControlInfo info;
    if (Result r = Reach(dialog, id, control, info); r != Result::kOk) return r;
    if (info.kind != ControlKind::kButton && info.kind != ControlKind::kCheckBox &&
        info.kind != ControlKind::kRadioButton) {
      return Result::kWrongKind;
    }
    // kBmClick goes straight to the button, without an explicit focus step.
    SendMessage(control, kBmClick, 0, 0);
    return Result::kOk;
  });
}

Result Select(WindowHandle dialog, int id, int index, bool add) {
  return OnDialogThread(dialog, Result::kFailed, [&]() -> Result {
    WindowHandle control = 0;
    ControlInfo info;
    if (Result r = Reach(dialog, id, control, info); r != Result::kOk) return r;
    return SelectIndex(dialog, control, info, index, add);
  });
}

Result Select(WindowHandle dialog, int id, std::string_view text, bool add) {
  return OnDialogThread(dialog, Result::kFailed, [&]() -> Result {
    WindowHandle control = 0;
    ControlInfo info;
    if (Result r = Reach(dialog, id, control, info); r != Result::kOk) return r;
    const int index = IndexOfText(ItemTexts(control, info.kind), text);
    if (index < 0) {
      // The probe with -1 reports kWrongKind for a kind that has no items, and kNoItem for any
      // item kind.
      return SelectIndex(dialog, control, info, -1, add) == Result::kWrongKind ? Result::kWrongKind
                                                                               : Result::kNoItem;
    }
    return SelectIndex(dialog, control, info, index, add);
  });
}

Result Check(WindowHandle dialog, int id, int index, bool checked) {
  return OnDialogThread(dialog, Result::kFailed, [&]() -> Result {
    WindowHandle control = 0;
    ControlInfo info;
    if (Result r = Reach(dialog, id, control, info); r != Result::kOk) return r;
    if (info.kind == ControlKind::kCheckBox || info.kind == ControlKind::kRadioButton) {
      // `index` is ignored for buttons. A button already in the wanted state gets no message.
      if (IsButtonChecked(control) == checked) return Result::kOk;
      // A click can only check a radio button, so unchecking one is refused.
      if (!checked && info.kind == ControlKind::kRadioButton) return Result::kWrongKind;
      SendMessage(control, kBmClick, 0, 0);
      return Result::kOk;
    }
    if (info.kind != ControlKind::kListView || !(info.style & kCtlCheckBoxes)) {
      return Result::kWrongKind;
    }
    // Only a list view with check boxes gets this far, and its item's check bit is set or cleared
    // directly.
    if (index < 0 || index >= ListViewCount(control)) return Result::kNoItem;
    FocusOn(dialog, control);
    ListViewSetState(control, index, kLvChecked, checked ? kLvChecked : 0);
    return Result::kOk;
  });
}

Result Expand(WindowHandle dialog, int id, int index, bool expand) {
  return OnDialogThread(dialog, Result::kFailed, [&]() -> Result {
    WindowHandle control = 0;
    ControlInfo info;
    if (Result r = Reach(dialog, id, control, info); r != Result::kOk) return r;
    if (info.kind != ControlKind::kTreeView) return Result::kWrongKind;
    const std::vector<TreeItem> items = TreeItems(control);
    // The index counts in TreeItems' depth-first order. A false answer from TreeExpand gives
    // kRefused.
    if (index < 0 || index >= static_cast<int>(items.size())) return Result::kNoItem;
    return TreeExpand(control, items[index], expand) ? Result::kOk : Result::kRefused;
  });
}

Result ClickColumn(WindowHandle dialog, int id, int column) {
  return OnDialogThread(dialog, Result::kFailed, [&]() -> Result {
    WindowHandle control = 0;
    ControlInfo info;
    if (Result r = Reach(dialog, id, control, info); r != Result::kOk) return r;
    if (info.kind != ControlKind::kListView) return Result::kWrongKind;
    if (column < 0 || column >= ListViewColumnCount(control)) return Result::kNoItem;
    DialogEvent event;
    event.code = kLvnColumnClick;
    event.index = column;
    // Only the parent is told which column was clicked, so any sorting is up to the parent.
    common::NotifyParent(control, event);
    return Result::kOk;
  });
}

Result DoubleClick(WindowHandle dialog, int id) {
  return OnDialogThread(dialog, Result::kFailed, [&]() -> Result {
    WindowHandle control = 0;
    ControlInfo info;
    if (Result r = Reach(dialog, id, control, info); r != Result::kOk) return r;
    // The focus moves before the kind is checked, so even a control of the wrong kind ends up
    // focused.
    FocusOn(dialog, control);
    if (info.kind == ControlKind::kListBox) {
      SendCommand(control, kLbnDblClk);
      return Result::kOk;
    }
    if (info.kind != ControlKind::kListView && info.kind != ControlKind::kTreeView) {
      return Result::kWrongKind;
    }
    DialogEvent event;
    event.code = kNmDblClk;
    if (info.kind == ControlKind::kListView) {
      for (int i = 0, n = ListViewCount(control); i < n; ++i) {
        // The list view reports its last focused item's index. The tree reports its selected item.
        if (ListViewState(control, i) & kLvFocused) event.index = i;
      }
    } else {
      event.item = TreeSelected(control);
    }
    common::NotifyParent(control, event);
    return Result::kOk;
  });
}

Result Key(WindowHandle dialog, std::string_view key) {
  // The lambda works on its own copy of the key name.
  const std::string name(key);
  return OnDialogThread(dialog, Result::kFailed, [&]() -> Result {
    if (!IsWindow(dialog)) return Result::kNoDialog;
    if (!IsWindowEnabled(dialog)) return Result::kDisabled;
    // The focus counts only while it lies within the dialog. rawFocus may be a window inside a
    // control, such as a combo box's edit.
    const WindowHandle rawFocus = common::IsWithin(GetFocus(), dialog) ? GetFocus() : 0;
    const WindowHandle focus = FocusedChildOf(dialog, rawFocus);
    // The kind of the focused control (kStatic when nothing is focused).
    const ControlKind kind = [focus] {
      const auto described = focus != 0 ? DescribeControl(focus) : std::nullopt;
      return described ? described->kind : ControlKind::kStatic;
    }();
    const bool onButton = kind == ControlKind::kButton || kind == ControlKind::kCheckBox ||
                          kind == ControlKind::kRadioButton;
    if (common::EqualNoCase(name, "Enter") || common::EqualNoCase(name, "Return")) {
      // As the system's dialog manager: the focused push button, else the
      // default button when it is enabled, else kIdOk.
      if (kind == ControlKind::kButton) {
        // A focused push button is pressed by sending the dialog that button's command.
        SendMessage(dialog, kWmCommand, common::MakeCommand(GetControlId(focus), kBnClicked),
                    static_cast<LParam>(focus));
        return Result::kOk;
      }
      const LResult answer = SendMessage(dialog, kDmGetDefId, 0, 0);
      if (common::HasDefaultId(answer)) {
        const int id = common::LowWord(static_cast<std::uintptr_t>(answer));
        const WindowHandle button = GetDlgItem(dialog, id);
        // A disabled default button gives kDisabled, and no command is sent.
        if (button != 0 && !IsWindowEnabled(button)) return Result::kDisabled;
        SendMessage(dialog, kWmCommand, common::MakeCommand(id, kBnClicked),
                    static_cast<LParam>(button));
        return Result::kOk;
      }
      SendMessage(dialog, kWmCommand, common::MakeCommand(kIdOk, kBnClicked),
                  static_cast<LParam>(GetDlgItem(dialog, kIdOk)));
      return Result::kOk;
    }
    if (common::EqualNoCase(name, "Esc") || common::EqualNoCase(name, "Escape")) {
      // The cancel command is sent even when no such button exists; the handle is then 0.
      SendMessage(dialog, kWmCommand, common::MakeCommand(kIdCancel, kBnClicked),
                  static_cast<LParam>(GetDlgItem(dialog, kIdCancel)));
      return Result::kOk;
    }
    if (common::EqualNoCase(name, "Tab")) {
      SendMessage(dialog, kWmNextDlgCtl, 0, 0);
      return Result::kOk;
    }
    if (common::EqualNoCase(name, "Up") || common::EqualNoCase(name, "Down")) {
      // Up and Down act only on a spin edit. A key-down and key-up pair goes to the focused dialog
      // child.
      if (kind != ControlKind::kSpinEdit) return Result::kWrongKind;
      const WParam vk = common::EqualNoCase(name, "Up") ? kVkUp : kVkDown;
      SendMessage(focus, kWmKeyDown, vk, 0);
      SendMessage(focus, kWmKeyUp, vk, 0);
      return Result::kOk;
    }
    if (common::EqualNoCase(name, "Space") && onButton) {
      SendMessage(focus, kBmClick, 0, 0);
      return Result::kOk;
    }
    // Any other key must be Space, Backspace or a single character, and is typed as that byte.
    WParam character = 0;
    if (common::EqualNoCase(name, "Space")) {
      character = kVkSpace;
    } else if (common::EqualNoCase(name, "Backspace")) {
      character = kVkBack;
    } else if (name.size() == 1) {
      character = static_cast<unsigned char>(name[0]);
    } else {
      return Result::kUnknownKey;
    }
    // This comes after the key name is parsed, so an unknown key reports kUnknownKey even when
    // nothing has the focus.
    if (rawFocus == 0) return Result::kNoControl;
    if (kind == ControlKind::kEdit || kind == ControlKind::kSpinEdit) {
      // Typing goes on at the end of the text.
      const auto end = static_cast<WParam>(GetWindowText(rawFocus).size());
      // The caret moves to the end, so typed characters are added after the existing text.
      SendMessage(rawFocus, kEmSetSel, end, static_cast<LParam>(end));
    }
    // The character goes to the window that actually has the focus, not to its dialog child.
    SendMessage(rawFocus, kWmChar, character, 0);
    return Result::kOk;
  });
}

}  // namespace plat::ui
