// The control operations whose messages carry plain values, the same on both
// backends; tree views, list views, tab captions and the description of a
// control are each backend's own (controls.cpp there).
#include <algorithm>
#include <string>

#include "platform/common/control_backend.h"
#include "platform/common/dialog_core.h"
#include "platform/common/text.h"
#include "platform/control_messages.h"
#include "platform/controls.h"
#include "platform/message_queue.h"

namespace plat {
namespace {

// Compares the class name without regard to case, so a combo box is recognised however its class
// name is spelled; every other class counts as a list box here.
bool IsCombo(WindowHandle control) {
  return common::EqualNoCase(GetClassName(control), "ComboBox");
}

// The item messages of a combo box or list box.
struct ItemMessages {
  // One kind of control's message numbers for each item operation, so each function below sends
  // the same request to a combo box or a list box by picking a table once.
  std::uint32_t add, insert, remove, reset, count, getText, getTextLength, setCurrent, getCurrent,
      findExact;
};

constexpr ItemMessages kComboMessages{
    kCbAddString, kCbInsertString, kCbDeleteString, kCbResetContent, kCbGetCount,
    kCbGetLbText, kCbGetLbTextLen, kCbSetCurSel,    kCbGetCurSel,    kCbFindStringExact};
constexpr ItemMessages kListMessages{
    kLbAddString, kLbInsertString, kLbDeleteString, kLbResetContent, kLbGetCount,
    kLbGetText,   kLbGetTextLen,   kLbSetCurSel,    kLbGetCurSel,    kLbFindStringExact};

// Any control whose class is not "ComboBox" gets the list box messages, whatever its class really
// is.
const ItemMessages& MessagesOf(WindowHandle control) {
  return IsCombo(control) ? kComboMessages : kListMessages;
}

// False when DescribeControl reports nothing or a kind other than kListBox; multi-selection lists
// need the kLbSetSel and kLbGetSel* messages instead of the current-item messages, so the
// selection functions branch on this.
bool IsMultiSelectList(WindowHandle control) {
  auto info = DescribeControl(control);
  return info && info->kind == ControlKind::kListBox && (info->style & kCtlMultiSelect);
}

// The pointer is into the string's buffer and stays valid only while that string lives, which is
// why callers copy each string_view into a local std::string (this also gives the terminating
// null) and pass it within the same SendMessage call.
LParam TextArgument(const std::string& text) { return reinterpret_cast<LParam>(text.c_str()); }

}  // namespace

namespace common {
bool IsDefaultButton(WindowHandle button) {
  // HasDefaultId confirms the answer really carries an identifier; only the low 16 bits of it and
  // of the button's identifier are compared.
  const LResult answer = SendMessage(GetParent(button), kDmGetDefId, 0, 0);
  return HasDefaultId(answer) && LowWord(static_cast<std::uintptr_t>(answer)) ==
                                     LowWord(static_cast<std::uintptr_t>(GetControlId(button)));
}
// Walks every "msctls_updown32" child of the edit's parent and asks each for its buddy; the first
// whose buddy is `edit` wins, and 0 comes back when the edit has no parent or no match.
WindowHandle SpinArrowsOf(WindowHandle edit) {
  const WindowHandle parent = GetParent(edit);
  if (parent == 0) return 0;
  for (WindowHandle w = FindChild(parent, 0, "msctls_updown32"); w != 0;
       w = FindChild(parent, w, "msctls_updown32")) {
    if (static_cast<WindowHandle>(SendMessage(w, kUdmGetBuddy, 0, 0)) == edit) return w;
  }
  return 0;
}
}  // namespace common

std::string GetControlText(WindowHandle control) { return GetWindowText(control); }

bool SetControlText(WindowHandle control, std::string_view text) {
  const std::string copy(text);
  // Only a positive answer counts as success.
  return SendMessage(control, kWmSetText, 0, TextArgument(copy)) > 0;
}

bool IsButtonChecked(WindowHandle button) {
  // Any answer other than kBstChecked reads as unchecked.
  return static_cast<WParam>(SendMessage(button, kBmGetCheck, 0, 0)) == kBstChecked;
}

void SetButtonChecked(WindowHandle button, bool checked) {
  SendMessage(button, kBmSetCheck, checked ? kBstChecked : kBstUnchecked, 0);
}

int AddItem(WindowHandle control, std::string_view text) {
  const std::string copy(text);
  return static_cast<int>(SendMessage(control, MessagesOf(control).add, 0, TextArgument(copy)));
}

int InsertItem(WindowHandle control, int index, std::string_view text) {
  const std::string copy(text);
  return static_cast<int>(SendMessage(control, MessagesOf(control).insert,
                                      static_cast<WParam>(index), TextArgument(copy)));
}

bool DeleteItem(WindowHandle control, int index) {
  // A negative index is refused before any message is sent; otherwise any answer of zero or more
  // counts as success.
  if (index < 0) return false;
  return SendMessage(control, MessagesOf(control).remove, static_cast<WParam>(index), 0) >= 0;
}

void ClearItems(WindowHandle control) { SendMessage(control, MessagesOf(control).reset, 0, 0); }

int ItemCount(WindowHandle control) {
  const LResult count = SendMessage(control, MessagesOf(control).count, 0, 0);
  // A negative (error) answer is reported as an empty control.
  return count < 0 ? 0 : static_cast<int>(count);
}

std::string ItemText(WindowHandle control, int index) {
  const ItemMessages& m = MessagesOf(control);
  if (index < 0) return {};
  const LResult length = SendMessage(control, m.getTextLength, static_cast<WParam>(index), 0);
  if (length < 0) return {};
  // One extra character leaves room for the terminating null, then the string is trimmed to the
  // count actually copied: a length of 5 gives a buffer of 6, and a copy of 5 gives a
  // five-character text.
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  const LResult copied = SendMessage(control, m.getText, static_cast<WParam>(index),
                                     reinterpret_cast<LParam>(text.data()));
  text.resize(copied < 0 ? 0 : static_cast<std::size_t>(copied));
  return text;
}

int FindItem(WindowHandle control, std::string_view text) {
  const std::string copy(text);
  // -1 as the start: from the first item.
  const LResult index = SendMessage(control, MessagesOf(control).findExact, static_cast<WParam>(-1),
                                    TextArgument(copy));
  // Every negative answer becomes -1, meaning not found.
  return index < 0 ? -1 : static_cast<int>(index);
}

bool SelectItem(WindowHandle control, int index) {
  // A negative index only clears the selection and counts as success.
  if (IsMultiSelectList(control)) {
    SendMessage(control, kLbSetSel, 0, -1);  // clear every item
    if (index < 0) return true;
    return SendMessage(control, kLbSetSel, 1, index) >= 0;
  }
  const LResult r =
      SendMessage(control, MessagesOf(control).setCurrent, static_cast<WParam>(index), 0);
  // For a single-selection control, success means the control reports the requested index as
  // current; a negative index clears the selection and counts as success whatever the answer.
  return index < 0 || r == index;
}

int SelectedItem(WindowHandle control) {
  // A multi-selection list reports the first item of its selection, or -1 when nothing is
  // selected.
  if (IsMultiSelectList(control)) {
    std::vector<int> selected = SelectedItems(control);
    return selected.empty() ? -1 : selected.front();
  }
  const LResult index = SendMessage(control, MessagesOf(control).getCurrent, 0, 0);
  return index < 0 ? -1 : static_cast<int>(index);
}

std::vector<int> SelectedItems(WindowHandle control) {
  // No recursion loop: SelectedItem calls back here only for multi-selection lists, and this
  // branch is taken only for the others.
  if (!IsMultiSelectList(control)) {
    const int index = SelectedItem(control);
    return index < 0 ? std::vector<int>{} : std::vector<int>{index};
  }
  const LResult count = SendMessage(control, kLbGetSelCount, 0, 0);
  if (count <= 0) return {};
  std::vector<int> items(static_cast<std::size_t>(count));
  const LResult got = SendMessage(control, kLbGetSelItems, static_cast<WParam>(count),
                                  reinterpret_cast<LParam>(items.data()));
  // The list may fill fewer slots than it first counted, so the vector is trimmed to the number
  // returned.
  items.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
  return items;
}

int SpinValue(WindowHandle edit) {
  // When the text is not a decimal number, the range's lower bound is used; without arrows min
  // stays 0.
  if (auto value = common::ParseDecimal(GetControlText(edit))) return *value;
  int min = 0, max = 0;
  GetSpinRange(edit, min, max);
  return min;
}

void SetSpinValue(WindowHandle edit, int value) {
  int min = 0, max = 0;
  // The value is clamped only when arrows exist: with a range of 1 to 10, a value of 15 sets the
  // arrows to 10 and the text to "10".
  if (GetSpinRange(edit, min, max)) value = std::clamp(value, min, max);
  if (WindowHandle arrows = common::SpinArrowsOf(edit)) SendMessage(arrows, kUdmSetPos32, 0, value);
  const std::string text = std::to_string(value);
  // Writing only a changed text avoids sending kWmSetText when the edit already shows the value.
  if (GetControlText(edit) != text) SetControlText(edit, text);
}

bool GetSpinRange(WindowHandle edit, int& min, int& max) {
  const WindowHandle arrows = common::SpinArrowsOf(edit);
  // Without arrows, false is returned and min and max are left as the caller passed them.
  if (arrows == 0) return false;
  SendMessage(arrows, kUdmGetRange32, reinterpret_cast<WParam>(&min),
              reinterpret_cast<LParam>(&max));
  return true;
}

void SetSpinRange(WindowHandle edit, int min, int max) {
  if (WindowHandle arrows = common::SpinArrowsOf(edit)) {
    SendMessage(arrows, kUdmSetRange32, static_cast<WParam>(min), max);
  }
}

int TabCount(WindowHandle tab) {
  // A negative answer is reported as no tabs.
  const LResult count = SendMessage(tab, kTcmGetItemCount, 0, 0);
  return count < 0 ? 0 : static_cast<int>(count);
}

int SelectedTab(WindowHandle tab) {
  const LResult index = SendMessage(tab, kTcmGetCurSel, 0, 0);
  return index < 0 ? -1 : static_cast<int>(index);
}

bool SelectTab(WindowHandle tab, int index) {
  // After the range check, the selection is read back to confirm it took, and only then is the
  // parent sent kTcnSelChange, in the form the system's controls use, so its handler for that code
  // runs.
  if (index < 0 || index >= TabCount(tab)) return false;
  SendMessage(tab, kTcmSetCurSel, static_cast<WParam>(index), 0);
  if (SelectedTab(tab) != index) return false;
  DialogEvent event;
  event.code = kTcnSelChange;
  common::NotifyParent(tab, event);
  return true;
}

int StatusPartCount(WindowHandle bar) {
  // A negative answer is reported as no parts.
  const LResult count = SendMessage(bar, kSbGetParts, 0, 0);
  return count < 0 ? 0 : static_cast<int>(count);
}

bool StatusSetText(WindowHandle bar, int part, std::string_view text) {
  const std::string copy(text);
  return SendMessage(bar, kSbSetText, static_cast<WParam>(part), TextArgument(copy)) != 0;
}

std::string StatusText(WindowHandle bar, int part) {
  // Only the low 16 bits of each answer are the length; the text is cut to the smaller of the
  // measured and copied lengths, so it never exceeds the buffer that was sized.
  constexpr LResult kLengthMask = 0xFFFF;
  const LResult length =
      SendMessage(bar, kSbGetTextLength, static_cast<WParam>(part), 0) & kLengthMask;
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  const LResult copied = SendMessage(bar, kSbGetText, static_cast<WParam>(part),
                                     reinterpret_cast<LParam>(text.data())) &
                         kLengthMask;
  text.resize(static_cast<std::size_t>(std::min(copied, length)));
  return text;
}

WindowHandle GetDlgItem(WindowHandle dialog, int id) {
  // The dialog's own controls first: the system's controls have windows of
  // their own inside (a combo box's edit), with identifiers of their own.
  for (WindowHandle child = FirstChild(dialog); child != 0; child = NextSibling(child)) {
    if (GetControlId(child) == id) return child;
  }
  // Then each child's own descendants are searched depth first, and the first match at any depth
  // is returned; 0 when none has the identifier.
  for (WindowHandle child = FirstChild(dialog); child != 0; child = NextSibling(child)) {
    if (WindowHandle inner = GetDlgItem(child, id)) return inner;
  }
  return 0;
}

bool EndDialog(WindowHandle dialog, int result) {
  // Success is any nonzero answer to the dialog core's end message.
  return SendMessage(dialog, common::DialogEndMessage(), static_cast<WParam>(result), 0) != 0;
}

bool ShowControl(WindowHandle dialog, int id, bool show) {
  // Success is any nonzero answer to the dialog core's show-control message.
  return SendMessage(dialog, common::DialogShowControlMessage(), static_cast<WParam>(id),
                     show ? 1 : 0) != 0;
}

bool FocusControl(WindowHandle control) {
  const WindowHandle dialog = GetParent(control);
  if (dialog == 0) return false;
  // With an lParam of 1, the wParam of kWmNextDlgCtl names the control to focus; true is returned
  // once the message is sent, without checking that focus moved.
  SendMessage(dialog, kWmNextDlgCtl, control, 1);
  return true;
}

}  // namespace plat
