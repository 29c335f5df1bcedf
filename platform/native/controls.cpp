// Native backend: the procedures of the standard controls.
#include "platform/native/controls.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include "platform/common/dialog_core.h"
#include "platform/common/text.h"
#include "platform/control_messages.h"
#include "platform/controls.h"
#include "platform/message_queue.h"
#include "platform/native/internal.h"

namespace plat::native {
namespace {

// What an edit takes when nothing limits it, as the system's edit.
constexpr int kDefaultEditLimit = 30000;
// A status bar's height at the bottom of its dialog.
constexpr int kStatusBarHeight = 20;
// Part numbers of kSbSetText & co. are in the low byte of wParam.
constexpr WParam kStatusPartMask = 0xFF;
// kSbSetParts refuses a larger count.
constexpr std::size_t kMaxStatusParts = 256;

// Registered on first use and then shared by every control; MakeProc catches it before any handler
// sees it.
std::uint32_t ControlCallMessage() {
  static const std::uint32_t message = RegisterWindowMessage("OrvanePlatformControlCall");
  return message;
}

// A null text pointer is read as empty text.
const char* TextOf(LParam lParam) {
  return lParam != 0 ? reinterpret_cast<const char*>(lParam) : "";
}

// Copies `text` and its terminating null into a buffer large enough for it
// (the item-text messages); answers the length.
LResult CopyOut(const std::string& text, LParam buffer) {
  // The buffer's size is not passed, so callers must ask the length first (kCbGetLbTextLen and the
  // like). The length excludes the terminator.
  if (buffer != 0) std::memcpy(reinterpret_cast<char*>(buffer), text.c_str(), text.size() + 1);
  return static_cast<LResult>(text.size());
}

// Sends kWmCommand carrying the control's id and the code, with the control's handle in lParam; a
// control without a parent notifies nothing.
void NotifyCommand(WindowHandle self, int code) {
  const WindowHandle parent = GetParent(self);
  if (parent == 0) return;
  SendMessage(parent, kWmCommand, common::MakeCommand(WindowId(self), code),
              static_cast<LParam>(self));
}

// What every control does with the messages its own handler leaves.
LResult DefaultControl(WindowHandle self, std::uint32_t msg, WParam wParam, LParam lParam) {
  // kWmGetText takes the buffer size in wParam, terminator included: for the text "Hello" and
  // wParam 4 it writes "Hel" and a terminator and answers 3. A zero size or a null buffer writes
  // nothing.
  switch (msg) {
    case kWmSetText:
      SetWindowText(self, TextOf(lParam));
      return 1;
    case kWmGetText: {
      if (wParam == 0 || lParam == 0) return 0;
      const std::string text = GetWindowText(self);
      const std::size_t n = std::min<std::size_t>(text.size(), wParam - 1);
      std::memcpy(reinterpret_cast<char*>(lParam), text.data(), n);
      reinterpret_cast<char*>(lParam)[n] = '\0';
      return static_cast<LResult>(n);
    }
    default:
      return 0;
  }
}

// A procedure over a state and a handler that sets `handled` to false for
// what it leaves to DefaultControl.
template <typename State, typename Handler>
WindowProc MakeProc(std::shared_ptr<State> state, Handler handler) {
  // The procedure holds the shared state, so the state lives as long as the procedure. The
  // control-call message carries a ControlCall pointer from CallControl and runs it on the state;
  // it answers 1 even when the pointer is null.
  return [state, handler](WindowHandle self, std::uint32_t msg, WParam wParam,
                          LParam lParam) -> LResult {
    if (msg == ControlCallMessage()) {
      if (const auto* call = reinterpret_cast<const ControlCall*>(wParam)) (*call)(*state, self);
      return 1;
    }
    // Handlers clear this only in their default case.
    bool handled = true;
    const LResult result = handler(*state, self, msg, wParam, lParam, handled);
    return handled ? result : DefaultControl(self, msg, wParam, lParam);
  };
}

// --- Static texts and group boxes --------------------------------------------

LResult HandlePlain(ControlState&, WindowHandle, std::uint32_t, WParam, LParam, bool& handled) {
  // Static texts and group boxes leave every message to DefaultControl.
  handled = false;
  return 0;
}

// --- Buttons ---------------------------------------------------------------------

struct ButtonState : ControlState {
  using ControlState::ControlState;
  // Only check boxes and radio buttons ever set this.
  bool checked = false;
};

// Uses DescribeControl, so the arrows of a spin edit never start a group.
bool StartsGroup(WindowHandle window) {
  auto info = DescribeControl(window);
  return info && (info->style & kCtlGroup);
}

// Clears the other radio buttons of the group of `self` that a user could
// reach: from the control that starts the group to the next one that does.
void ClearRadioGroup(WindowHandle self) {
  // For siblings [A(group), R1, R2, B(group), R3] and self R2, first walks back to A and last
  // stops at B, so A, R1 and R2 are scanned and R3 is left. Hidden and disabled buttons keep their
  // check. The others are cleared with kBmSetCheck, which sends no kBnClicked.
  std::vector<WindowHandle> siblings;
  for (WindowHandle w = FirstChild(GetParent(self)); w != 0; w = NextSibling(w)) {
    siblings.push_back(w);
  }
  const auto at = std::find(siblings.begin(), siblings.end(), self);
  if (at == siblings.end()) return;
  std::size_t first = at - siblings.begin();
  while (first > 0 && !StartsGroup(siblings[first])) --first;
  std::size_t last = (at - siblings.begin()) + 1;
  while (last < siblings.size() && !StartsGroup(siblings[last])) ++last;
  for (std::size_t i = first; i < last; ++i) {
    const WindowHandle w = siblings[i];
    if (w == self || !IsWindowVisible(w) || !IsWindowEnabled(w)) continue;
    auto info = DescribeControl(w);
    if (info && info->kind == ControlKind::kRadioButton) {
      SendMessage(w, kBmSetCheck, kBstUnchecked, 0);
    }
  }
}

// Push buttons and group boxes always answer unchecked because kBmSetCheck ignores them. Any check
// value other than kBstChecked clears the check. A click reaches the parent as kBnClicked for
// every kind but a group box, even on a radio button already checked, which then stays checked and
// clears nothing.
LResult HandleButton(ButtonState& s, WindowHandle self, std::uint32_t msg, WParam wParam, LParam,
                     bool& handled) {
  const bool checkable = s.kind == ControlKind::kCheckBox || s.kind == ControlKind::kRadioButton;
  switch (msg) {
    case kBmGetCheck:
      return s.checked ? kBstChecked : kBstUnchecked;
    case kBmSetCheck:
      if (checkable) s.checked = wParam == kBstChecked;
      return 0;
    case kBmClick:
      if (s.kind == ControlKind::kGroupBox) return 0;
      SetFocus(self);
      if (s.kind == ControlKind::kCheckBox) {
        s.checked = !s.checked;
      } else if (s.kind == ControlKind::kRadioButton && !s.checked) {
        s.checked = true;
        ClearRadioGroup(self);
      }
      NotifyCommand(self, kBnClicked);
      return 0;
    default:
      handled = false;
      return 0;
  }
}

// --- Edits -----------------------------------------------------------------------

struct EditState : ControlState {
  using ControlState::ControlState;
  // A kEmLimitText of 0 brings this back.
  int limit = kDefaultEditLimit;
  // Set only by typing or kEmSetModify; kWmSetText clears it.
  bool modified = false;
  // Set by the arrows' kUdmSetBuddy so the edit can pass them the up and down keys.
  WindowHandle arrows = 0;  // a spin edit's "msctls_updown32"
};

// A character typed at the end of the text (the native edit has no caret
// elsewhere); backspace takes the last one away.
void TypeInto(EditState& s, WindowHandle self, WParam character) {
  // Backspace is tested before the range check because its code is below a space. A read-only
  // edit, a backspace on empty text, a control character, a value past 0xFF or a full edit changes
  // nothing and sends nothing.
  if (s.style & kCtlReadOnly) return;
  std::string text = GetWindowText(self);
  if (character == kVkBack) {
    if (text.empty()) return;
    text.pop_back();
  } else if (character < kVkSpace || character > 0xFF) {
    return;
  } else if (static_cast<int>(text.size()) >= s.limit) {
    return;
  } else {
    text.push_back(static_cast<char>(character));
  }
  SetWindowText(self, text);
  s.modified = true;
  NotifyCommand(self, kEnChange);
}

LResult HandleEdit(EditState& s, WindowHandle self, std::uint32_t msg, WParam wParam, LParam lParam,
                   bool& handled) {
  switch (msg) {
    case kWmSetText:
      SetWindowText(self, TextOf(lParam));
      s.modified = false;
      // The system's multi-line edit does not notify text set this way.
      if (!(s.style & kCtlMultiLine)) NotifyCommand(self, kEnChange);
      return 1;
    case kEmLimitText:
      // Zero restores the default limit.
      s.limit = wParam == 0 ? kDefaultEditLimit : static_cast<int>(wParam);
      return 0;
    case kEmGetLimitText:
      return s.limit;
    case kEmSetReadOnly:
      // Multi-line edits start read-only, from NewState; this can make them writable.
      s.style = wParam != 0 ? (s.style | kCtlReadOnly) : (s.style & ~kCtlReadOnly);
      return 1;
    case kEmSetSel:
      // The native edit keeps no selection, so the request is accepted and ignored.
      return 1;
    case kEmGetModify:
      return s.modified ? 1 : 0;
    case kEmSetModify:
      s.modified = wParam != 0;
      return 0;
    case kWmChar:
      TypeInto(s, self, wParam);
      return 0;
    case kWmKeyDown:
    case kWmKeyUp:
      // Both key-down and key-up go to the arrows; the arrows step on key-down only.
      if ((wParam == kVkUp || wParam == kVkDown) && s.arrows != 0) {
        SendMessage(s.arrows, msg, wParam, lParam);
      }
      return 0;
    case kWmSetFocus:
      NotifyCommand(self, kEnSetFocus);
      return 0;
    case kWmKillFocus:
      NotifyCommand(self, kEnKillFocus);
      return 0;
    default:
      handled = false;
      return 0;
  }
}

// --- Up-down arrows of a spin edit -----------------------------------------------------

struct ArrowsState : ControlState {
  using ControlState::ControlState;
  WindowHandle buddy = 0;
  int min = 0;
  int max = 100;
  int step = 1;
  int pos = 0;
  // The range may be reversed (min above max); Low and High give its bounds either way.
  int Low() const { return std::min(min, max); }
  int High() const { return std::max(min, max); }
};

// The position follows the buddy's text when that is a number in range.
void ReadBuddy(ArrowsState& s) {
  // Text that is not a number, or a number out of range, leaves the position as it was.
  if (s.buddy == 0) return;
  auto value = common::ParseDecimal(GetWindowText(s.buddy));
  if (value && *value >= s.Low() && *value <= s.High()) s.pos = *value;
}

void WriteBuddy(ArrowsState& s) {
  if (s.buddy == 0) return;
  const std::string text = std::to_string(s.pos);
  // Writing only on a change avoids the kEnChange that the single-line edit sends on every
  // kWmSetText.
  if (GetWindowText(s.buddy) != text) {
    SendMessage(s.buddy, kWmSetText, 0, reinterpret_cast<LParam>(text.c_str()));
  }
}

// One press of an arrow: the parent may refuse it (kUdnDeltaPos).
void Step(ArrowsState& s, WindowHandle self, int direction) {
  // The buddy is read first, so typed text is the base for the step. With a reversed range the
  // delta flips so that Up still moves towards max: min 10, max 0, step 1, Up from 5 gives 4. A
  // non-zero answer from the parent cancels the step.
  ReadBuddy(s);
  DialogEvent event;
  event.code = kUdnDeltaPos;
  event.index = s.pos;
  event.delta = s.step * direction * (s.max < s.min ? -1 : 1);
  if (NotifyEvent(self, event) != 0) return;
  // Clamped to the range; a step that changes nothing leaves the buddy's text alone.
  const int next = std::clamp(s.pos + event.delta, s.Low(), s.High());
  if (next == s.pos) return;
  s.pos = next;
  WriteBuddy(s);
}

LResult HandleArrows(ArrowsState& s, WindowHandle self, std::uint32_t msg, WParam wParam,
                     LParam lParam, bool& handled) {
  switch (msg) {
    // The new buddy learns its arrows through CallAs<EditState>, which only reaches edits. Answers
    // the previous buddy.
    case kUdmSetBuddy: {
      const WindowHandle old = s.buddy;
      s.buddy = static_cast<WindowHandle>(wParam);
      CallAs<EditState>(s.buddy, 0, [self](EditState& edit, WindowHandle) {
        edit.arrows = self;
        return 0;
      });
      return static_cast<LResult>(old);
    }
    case kUdmGetBuddy:
      return static_cast<LResult>(s.buddy);
    case kUdmSetRange32:
      // min goes through intptr_t so a negative value survives the unsigned WParam. The current
      // position is not clamped again.
      s.min = static_cast<int>(static_cast<std::intptr_t>(wParam));
      s.max = static_cast<int>(lParam);
      return 0;
    case kUdmGetRange32:
      // Either output pointer may be null.
      if (wParam != 0) *reinterpret_cast<int*>(wParam) = s.min;
      if (lParam != 0) *reinterpret_cast<int*>(lParam) = s.max;
      return 0;
    case kUdmSetPos32: {
      // The buddy is read first, so the answer is the position the edit showed; the new one is
      // clamped and written back.
      ReadBuddy(s);
      const int old = s.pos;
      s.pos = std::clamp(static_cast<int>(lParam), s.Low(), s.High());
      WriteBuddy(s);
      return old;
    }
    case kUdmGetPos32:
      ReadBuddy(s);
      return s.pos;
    case kWmKeyDown:
      if (wParam == kVkUp || wParam == kVkDown) Step(s, self, wParam == kVkUp ? 1 : -1);
      return 0;
    case kWmKeyUp:
      return 0;
    default:
      handled = false;
      return 0;
  }
}

// --- Combo boxes and list boxes -------------------------------------------------------

struct ItemsState : ControlState {
  using ControlState::ControlState;
  // items and selected always have the same length: InsertAt, RemoveAt and Reset change both
  // together.
  std::vector<std::string> items;
  std::vector<bool> selected;  // multi-select list box
  // -1 for no selection.
  int current = -1;            // the selection; a multi-select list box's caret
  // WParam is unsigned, so -1 becomes a huge value and is never valid.
  bool Valid(WParam index) const { return index < items.size(); }
};

// The first item after `start` (-1: from the first) equal to `text`
// ignoring case, wrapping round; -1 when none.
int FindExact(const ItemsState& s, WParam start, const char* text) {
  // The search begins after start and ends on start itself: with four items and start 2 it tries
  // 3, 0, 1, 2. Any negative start begins at item 0. An empty list finds nothing.
  const int count = static_cast<int>(s.items.size());
  const int from = static_cast<int>(static_cast<std::intptr_t>(start));
  for (int i = 1; i <= count; ++i) {
    const int index = ((from < 0 ? -1 : from) + i) % count;
    if (common::EqualNoCase(s.items[index], text)) return index;
  }
  return -1;
}

// Inserts at `index` (-1: at the end); -1 when the index is past the end.
int InsertAt(ItemsState& s, WParam index, const char* text) {
  // WParam -1 comes back as -1 through intptr_t and appends.
  int at = static_cast<int>(static_cast<std::intptr_t>(index));
  if (at < 0) at = static_cast<int>(s.items.size());
  if (at > static_cast<int>(s.items.size())) return -1;
  s.items.insert(s.items.begin() + at, text);
  s.selected.insert(s.selected.begin() + at, false);
  // current moves up with its item when the insertion lands at or before it.
  if (s.current >= at) ++s.current;
  return at;
}

// Removes an item; the number left, or -1 for a bad index.
int RemoveAt(ItemsState& s, WParam index) {
  // Removing the selected item leaves no selection; a selection after it moves down by one.
  if (!s.Valid(index)) return -1;
  const int at = static_cast<int>(index);
  s.items.erase(s.items.begin() + at);
  s.selected.erase(s.selected.begin() + at);
  if (s.current == at) {
    s.current = -1;
  } else if (s.current > at) {
    --s.current;
  }
  return static_cast<int>(s.items.size());
}

void Reset(ItemsState& s) {
  s.items.clear();
  s.selected.clear();
  s.current = -1;
}

// A character typed into a drop-down list selects the next item that
// begins with it.
bool SelectByInitial(ItemsState& s, WParam character) {
  // Starts after the current item and wraps, comparing first characters with ASCII case ignored:
  // for {"apple", "Avocado", "berry"}, current 0 and 'a', index 1 is chosen. With no selection the
  // search starts at item 0; an empty list gives false.
  const int count = static_cast<int>(s.items.size());
  for (int i = 1; i <= count; ++i) {
    const int index = (std::max(s.current, -1) + i) % count;
    const std::string& item = s.items[index];
    if (!item.empty() &&
        common::AsciiLower(item[0]) == common::AsciiLower(static_cast<char>(character))) {
      s.current = index;
      return true;
    }
  }
  return false;
}

LResult HandleCombo(ItemsState& s, WindowHandle self, std::uint32_t msg, WParam wParam,
                    LParam lParam, bool& handled) {
  // Only an editable combo box takes text or typing of its own.
  const bool editable = s.style & kCtlEditable;
  switch (msg) {
    case kCbAddString:
      return InsertAt(s, static_cast<WParam>(-1), TextOf(lParam));
    case kCbInsertString: {
      const int at = InsertAt(s, wParam, TextOf(lParam));
      return at < 0 ? kCbErr : at;
    }
    case kCbDeleteString: {
      const int left = RemoveAt(s, wParam);
      return left < 0 ? kCbErr : left;
    }
    case kCbResetContent:
      // The shown text is cleared with the items.
      Reset(s);
      SetWindowText(self, "");
      return 0;
    case kCbGetCount:
      return static_cast<LResult>(s.items.size());
    case kCbGetCurSel:
      return s.current >= 0 ? s.current : kCbErr;
    // A valid index also shows that item's text. Any other index, -1 included, clears both
    // selection and text and answers kCbErr. No kCbnSelChange is sent either way.
    case kCbSetCurSel:
      if (s.Valid(wParam)) {
        s.current = static_cast<int>(wParam);
        SetWindowText(self, s.items[s.current]);
        return s.current;
      }
      s.current = -1;
      SetWindowText(self, "");
      return kCbErr;
    case kCbGetLbText:
      return s.Valid(wParam) ? CopyOut(s.items[wParam], lParam) : kCbErr;
    case kCbGetLbTextLen:
      return s.Valid(wParam) ? static_cast<LResult>(s.items[wParam].size()) : kCbErr;
    case kCbFindStringExact: {
      const int index = FindExact(s, wParam, TextOf(lParam));
      return index < 0 ? kCbErr : index;
    }
    case kWmSetText:
      // A drop-down list's text comes only from its selected item.
      if (!editable) return kCbErr;
      SetWindowText(self, TextOf(lParam));
      return 1;
    case kWmChar:
      // Typing in an editable box changes only the text and sends kCbnEditChange; in a drop-down
      // list a character picks an item by its initial and sends kCbnSelChange.
      if (editable) {
        std::string text = GetWindowText(self);
        if (wParam == kVkBack) {
          if (text.empty()) return 0;
          text.pop_back();
        } else if (wParam >= kVkSpace && wParam <= 0xFF) {
          text.push_back(static_cast<char>(wParam));
        } else {
          return 0;
        }
        SetWindowText(self, text);
        NotifyCommand(self, kCbnEditChange);
      } else if (SelectByInitial(s, wParam)) {
        SetWindowText(self, s.items[s.current]);
        NotifyCommand(self, kCbnSelChange);
      }
      return 0;
    case kWmSetFocus:
      NotifyCommand(self, kCbnSetFocus);
      return 0;
    case kWmKillFocus:
      NotifyCommand(self, kCbnKillFocus);
      return 0;
    default:
      handled = false;
      return 0;
  }
}

LResult HandleList(ItemsState& s, WindowHandle, std::uint32_t msg, WParam wParam, LParam lParam,
                   bool& handled) {
  // A single-select list keeps its selection in current; a multi-select one keeps the selected
  // flags, with current as the caret.
  const bool multi = s.style & kCtlMultiSelect;
  switch (msg) {
    case kLbAddString:
      return InsertAt(s, static_cast<WParam>(-1), TextOf(lParam));
    case kLbInsertString: {
      const int at = InsertAt(s, wParam, TextOf(lParam));
      return at < 0 ? kLbErr : at;
    }
    case kLbDeleteString: {
      const int left = RemoveAt(s, wParam);
      return left < 0 ? kLbErr : left;
    }
    case kLbResetContent:
      Reset(s);
      return 0;
    case kLbGetCount:
      return static_cast<LResult>(s.items.size());
    case kLbGetText:
      return s.Valid(wParam) ? CopyOut(s.items[wParam], lParam) : kLbErr;
    case kLbGetTextLen:
      return s.Valid(wParam) ? static_cast<LResult>(s.items[wParam].size()) : kLbErr;
    case kLbFindStringExact: {
      const int index = FindExact(s, wParam, TextOf(lParam));
      return index < 0 ? kLbErr : index;
    }
    case kLbSetCurSel:
      // A multi-select list has no single selection to set.
      if (multi) return kLbErr;
      s.current = s.Valid(wParam) ? static_cast<int>(wParam) : -1;
      return s.current >= 0 ? s.current : kLbErr;
    case kLbGetCurSel:
      return s.current >= 0 ? s.current : kLbErr;
    case kLbSetSel:
      if (!multi) return kLbErr;
      // lParam -1 means every item; a non-zero wParam selects, zero deselects. The caret is not
      // moved in that case.
      if (lParam == -1) {
        std::fill(s.selected.begin(), s.selected.end(), wParam != 0);
        return 0;
      }
      if (!s.Valid(static_cast<WParam>(lParam))) return kLbErr;
      s.selected[lParam] = wParam != 0;
      // Setting one item also moves the caret onto it.
      s.current = static_cast<int>(lParam);
      return 0;
    case kLbGetSel:
      if (!s.Valid(wParam)) return kLbErr;
      return (multi ? s.selected[wParam] : static_cast<int>(wParam) == s.current) ? 1 : 0;
    case kLbGetSelCount:
      if (!multi) return kLbErr;
      return std::count(s.selected.begin(), s.selected.end(), true);
    case kLbGetSelItems: {
      if (!multi) return kLbErr;
      // wParam is the room in the output array. A null array copies nothing and answers 0.
      auto* out = reinterpret_cast<int*>(lParam);
      LResult copied = 0;
      for (std::size_t i = 0; i < s.selected.size() && copied < static_cast<LResult>(wParam); ++i) {
        if (s.selected[i] && out != nullptr) out[copied++] = static_cast<int>(i);
      }
      return copied;
    }
    default:
      handled = false;
      return 0;
  }
}

// --- Tab controls -------------------------------------------------------------------

LResult HandleTab(TabState& s, WindowHandle self, std::uint32_t msg, WParam wParam, LParam,
                  bool& handled) {
  // WParam is unsigned, so -1 is never valid.
  const bool valid = wParam < s.captions.size();
  switch (msg) {
    case kTcmGetItemCount:
      return static_cast<LResult>(s.captions.size());
    case kTcmGetCurSel:
      // -1 when the tab control has no pages.
      return s.current;
    case kTcmSetCurSel: {
      // Sets the tab without any event and answers the previous one, or -1 for a bad index.
      if (!valid) return -1;
      const int old = s.current;
      s.current = static_cast<int>(wParam);
      return old;
    }
    case kTcmSetCurFocus: {
      // As a click on the tab: the parent may refuse the change.
      if (!valid || static_cast<int>(wParam) == s.current) return 0;
      DialogEvent event;
      event.code = kTcnSelChanging;
      if (NotifyEvent(self, event) != 0) return 0;
      s.current = static_cast<int>(wParam);
      event.code = kTcnSelChange;
      NotifyEvent(self, event);
      return 0;
    }
    default:
      handled = false;
      return 0;
  }
}

// --- Status bars ----------------------------------------------------------------------

struct StatusState : ControlState {
  using ControlState::ControlState;
  // One part at first, whose edge -1 reaches the right side.
  std::vector<std::string> texts = std::vector<std::string>(1);
  std::vector<int> edges = std::vector<int>(1, -1);
};

LResult HandleStatus(StatusState& s, WindowHandle, std::uint32_t msg, WParam wParam, LParam lParam,
                     bool& handled) {
  // Bits of wParam above the low byte are ignored.
  const std::size_t part = wParam & kStatusPartMask;
  switch (msg) {
    case kSbSetText:
      // Text for a part past the count is refused with 0.
      if (part >= s.texts.size()) return 0;
      s.texts[part] = TextOf(lParam);
      return 1;
    case kSbGetText:
      return part < s.texts.size() ? CopyOut(s.texts[part], lParam) : 0;
    case kSbGetTextLength:
      return part < s.texts.size() ? static_cast<LResult>(s.texts[part].size()) : 0;
    case kSbSetParts: {
      // Refuses zero, too many, or a missing array. Parts kept by the resize keep their texts; new
      // parts start empty.
      if (wParam == 0 || wParam > kMaxStatusParts || lParam == 0) return 0;
      const int* edges = reinterpret_cast<const int*>(lParam);
      s.edges.assign(edges, edges + wParam);
      s.texts.resize(wParam);
      return 1;
    }
    case kSbGetParts:
      if (lParam != 0) {
        // Copies at most wParam edges but always answers the full part count.
        std::copy_n(s.edges.begin(), std::min<std::size_t>(wParam, s.edges.size()),
                    reinterpret_cast<int*>(lParam));
      }
      return static_cast<LResult>(s.edges.size());
    default:
      handled = false;
      return 0;
  }
}

// Tree views answer no messages of their own; their state is reached only through CallControl.
LResult HandleTree(TreeState&, WindowHandle, std::uint32_t, WParam, LParam, bool& handled) {
  handled = false;
  return 0;
}

// Likewise, list views are driven only through CallControl.
LResult HandleListView(ListData&, WindowHandle, std::uint32_t, WParam, LParam, bool& handled) {
  handled = false;
  return 0;
}

// --- Creation -------------------------------------------------------------------------

template <typename State, typename Handler>
WindowHandle Make(std::string_view className, WindowHandle dialog, const ControlSpec& spec,
                  std::shared_ptr<State> state, Handler handler, Rect rect) {
  // The id, the disabled state and the hidden state are applied after creation; a failed creation
  // gives 0 and applies nothing.
  const WindowHandle window =
      CreateWindow(className, dialog, MakeProc(std::move(state), handler), spec.text, rect);
  if (window == 0) return 0;
  SetWindowId(window, spec.id);
  if (spec.style & kCtlDisabled) EnableWindow(window, false);
  if (spec.style & kCtlHidden) ShowWindow(window, kSwHide);
  return window;
}

// A multi-line edit is always made read-only here, whatever its description says.
template <typename State>
std::shared_ptr<State> NewState(const ControlSpec& spec) {
  unsigned style = spec.style;
  if (spec.kind == ControlKind::kEdit && (style & kCtlMultiLine)) style |= kCtlReadOnly;
  return std::make_shared<State>(spec.kind, style);
}

}  // namespace

// The pointer stays valid until that node is erased.
TreeNode* TreeState::Find(TreeItem item) {
  auto it = nodes.find(item);
  return it == nodes.end() ? nullptr : &it->second;
}

// Parent 0 is the top level; an unknown parent gives null.
std::vector<TreeItem>* TreeState::ChildrenOf(TreeItem parent) {
  if (parent == 0) return &top;
  TreeNode* node = Find(parent);
  return node ? &node->children : nullptr;
}

// The call is passed by address; SendMessage returns only when the procedure has run it, so the
// address stays valid. A window that is not one of these controls ignores the message and the call
// never runs.
void CallControl(WindowHandle control, const ControlCall& call) {
  SendMessage(control, ControlCallMessage(), reinterpret_cast<WParam>(&call), 0);
}

// The event is a copy filled in here with kind, id and sender, then sent by address while the
// sender waits. Without a parent the answer is 0, which the callers take as consent.
LResult NotifyEvent(WindowHandle self, DialogEvent event) {
  const WindowHandle parent = GetParent(self);
  if (parent == 0) return 0;
  event.kind = DialogEventKind::kNotify;
  event.id = WindowId(self);
  event.control = self;
  return SendMessage(parent, kWmNotify, static_cast<WParam>(event.id),
                     reinterpret_cast<LParam>(&event));
}

std::vector<WindowHandle> CreateControl(WindowHandle dialog, const DialogSpec& dialogSpec,
                                        const ControlSpec& spec) {
  // Answers every window made, in order; empty when creation fails.
  Rect rect = spec.rect;
  switch (spec.kind) {
    case ControlKind::kStatic:
      return {Make("Static", dialog, spec, NewState<ControlState>(spec), HandlePlain, rect)};
    case ControlKind::kGroupBox:
    case ControlKind::kButton:
    case ControlKind::kCheckBox:
    case ControlKind::kRadioButton:
      return {Make("Button", dialog, spec, NewState<ButtonState>(spec), HandleButton, rect)};
    case ControlKind::kEdit:
      return {Make("Edit", dialog, spec, NewState<EditState>(spec), HandleEdit, rect)};
    case ControlKind::kSpinEdit: {
      // The edit comes first, then arrows with id 0 over the same rectangle, sharing only its
      // disabled and hidden bits. The buddy is set before the range and position so that
      // kUdmSetPos32 writes into the edit. With text "50" and range 1..9, the edit's "50" is out
      // of range, so the position becomes clamp(50) = 9 and the edit shows "9"; text that is not a
      // number starts at min.
      const WindowHandle edit =
          Make("Edit", dialog, spec, NewState<EditState>(spec), HandleEdit, rect);
      if (edit == 0) return {};
      // maxDigits limits the edit's length; zero or less keeps the default limit.
      if (spec.spin.maxDigits > 0) SendMessage(edit, kEmLimitText, spec.spin.maxDigits, 0);
      auto arrows = NewState<ArrowsState>(spec);
      arrows->step = spec.spin.step;
      ControlSpec arrowSpec;
      arrowSpec.id = 0;
      arrowSpec.style = spec.style & (kCtlDisabled | kCtlHidden);
      const WindowHandle buttons =
          Make("msctls_updown32", dialog, arrowSpec, std::move(arrows), HandleArrows, rect);
      // Without arrows the edit stands alone.
      if (buttons == 0) return {edit};
      SendMessage(buttons, kUdmSetBuddy, edit, 0);
      SendMessage(buttons, kUdmSetRange32, static_cast<WParam>(spec.spin.min), spec.spin.max);
      auto initial = common::ParseDecimal(spec.text);
      SendMessage(buttons, kUdmSetPos32, 0, initial ? *initial : spec.spin.min);
      return {edit, buttons};
    }
    case ControlKind::kComboBox:
      return {Make("ComboBox", dialog, spec, NewState<ItemsState>(spec), HandleCombo, rect)};
    case ControlKind::kListBox:
      return {Make("ListBox", dialog, spec, NewState<ItemsState>(spec), HandleList, rect)};
    case ControlKind::kTab: {
      auto state = NewState<TabState>(spec);
      // One caption per page; the first page is current.
      for (const TabPage& page : spec.pages) state->captions.push_back(page.caption);
      state->current = spec.pages.empty() ? -1 : 0;
      const WindowHandle tab =
          Make("SysTabControl32", dialog, spec, std::move(state), HandleTab, rect);
      // Below the pages' controls, as the Win32 backend puts it.
      if (tab != 0) MoveToLast(tab);
      return {tab};
    }
    case ControlKind::kTreeView:
      return {Make("SysTreeView32", dialog, spec, NewState<TreeState>(spec), HandleTree, rect)};
    case ControlKind::kListView: {
      auto state = NewState<ListData>(spec);
      // Column captions and widths are fixed at creation; later widths change through
      // SetListViewColumnWidth.
      state->columns = spec.columns;
      return {Make("SysListView32", dialog, spec, std::move(state), HandleListView, rect)};
    }
    case ControlKind::kStatusBar: {
      // At the bottom of the dialog, whatever the description says.
      rect = Rect{0, dialogSpec.height - kStatusBarHeight, dialogSpec.width, dialogSpec.height};
      const WindowHandle bar =
          Make("msctls_statusbar32", dialog, spec, NewState<StatusState>(spec), HandleStatus, rect);
      if (bar != 0 && !spec.parts.empty()) {
        std::vector<int> edges;
        int right = 0;
        // Widths become right edges: {100, 50, -1} gives {100, 150, -1}. A negative width gives
        // edge -1 but still lowers the running edge.
        for (int width : spec.parts) {
          right += width;
          edges.push_back(width < 0 ? -1 : right);
        }
        SendMessage(bar, kSbSetParts, edges.size(), reinterpret_cast<LParam>(edges.data()));
      }
      if (bar != 0 && !spec.text.empty()) {
        // The description's text goes into part 0.
        SendMessage(bar, kSbSetText, 0, reinterpret_cast<LParam>(spec.text.c_str()));
      }
      return {bar};
    }
  }
  // A kind not listed makes no window.
  return {};
}

}  // namespace plat::native
