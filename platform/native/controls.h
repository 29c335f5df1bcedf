// Native backend: the standard controls as windows of the system's class
// names whose procedures keep the controls' state and answer the system's
// messages (control_messages.h) with the same meaning. The operations whose
// messages carry the system's structures (tree and list views, tab captions)
// reach the state through ControlCallMessage instead.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/dialog.h"

namespace plat::native {

struct ControlState {
  ControlState(ControlKind k, unsigned s) : kind(k), style(s) {}
  virtual ~ControlState() = default;
  ControlKind kind;
  unsigned style;  // kCtl* flags
};

struct TreeNode {
  std::string text;
  LParam value = 0;
  TreeItem parent = 0;
  std::vector<TreeItem> children;
  bool childrenMark = false;  // shows a "+" without children
  bool expanded = false;
};

struct TreeState : ControlState {
  using ControlState::ControlState;
  std::map<TreeItem, TreeNode> nodes;
  std::vector<TreeItem> top;
  TreeItem selected = 0;
  TreeItem next = 1;
  TreeNode* Find(TreeItem item);
  std::vector<TreeItem>* ChildrenOf(TreeItem parent);  // parent 0: the top level
};

struct ListRow {
  std::vector<std::string> texts;
  LParam value = 0;
  unsigned state = 0;  // kLv* bits
};

struct ListData : ControlState {
  using ControlState::ControlState;
  std::vector<ListColumn> columns;
  std::vector<ListRow> rows;
};

struct TabState : ControlState {
  using ControlState::ControlState;
  std::vector<std::string> captions;
  int current = -1;
};

// Creates the windows of one control of `dialog` (an edit and its arrows for
// a spin edit), with its identifier, texts and state.
std::vector<WindowHandle> CreateControl(WindowHandle dialog, const DialogSpec& dialogSpec,
                                        const ControlSpec& spec);

// Runs `call` on the control's thread with its state when the state is a
// `State`; answers `missing` otherwise (no such window, another kind).
using ControlCall = std::function<void(ControlState& state, WindowHandle self)>;
void CallControl(WindowHandle control, const ControlCall& call);

template <typename State, typename Result, typename F>
Result CallAs(WindowHandle control, Result missing, F&& f) {
  Result result = missing;
  CallControl(control, [&](ControlState& state, WindowHandle self) {
    if (auto* typed = dynamic_cast<State*>(&state)) result = f(*typed, self);
  });
  return result;
}

// Sends WM_NOTIFY with `event` to the parent of `self` (id and control
// filled in) and returns the parent's answer.
LResult NotifyEvent(WindowHandle self, DialogEvent event);

}  // namespace plat::native
