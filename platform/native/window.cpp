// Native backend: the process-wide window table.
#include "platform/window.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/message_queue.h"
#include "platform/native/internal.h"

namespace plat {
namespace native {
namespace {

// One record exists per live window, keyed by handle in the table. A parent of 0 means top-level.
// Once DestroyWindow has started on a window, destroying stays set so that nested destroys send
// kWmDestroy only once.
struct WindowRecord {
  std::string className;
  WindowHandle parent = 0;
  std::vector<WindowHandle> children;  // in creation order
  ThreadId owner = 0;
  // The procedure is held by shared_ptr so LookUpWindow can hand out a copy that callers run after
  // the lock is released. The copy keeps the function alive even if SetWindowProc replaces it
  // meanwhile.
  std::shared_ptr<const WindowProc> proc;
  std::string text;
  Rect rect;
  int id = 0;  // a control's identifier in its dialog
  bool visible = false;
  bool enabled = true;
  bool iconic = false;
  bool destroying = false;
};

// Every member is read and changed only under the mutex. topLevel plays the children list of the
// pseudo-parent 0.
struct WindowTable {
  std::mutex mutex;
  std::unordered_map<WindowHandle, WindowRecord> windows;
  std::vector<WindowHandle> topLevel;  // in creation order
  // Allocation starts high and only ever increments, so 0 is never a handle and can stand for "no
  // window" or "no parent".
  WindowHandle next = 0x10000;         // handles are never reused
  WindowHandle foreground = 0;

  WindowRecord* Find(WindowHandle window) {
    auto it = windows.find(window);
    return it == windows.end() ? nullptr : &it->second;
  }
  // The list that holds `window` among its siblings.
  std::vector<WindowHandle>* SiblingsOf(const WindowRecord& record) {
    // If the parent's record is gone, this returns null, and callers then leave every sibling list
    // alone.
    if (record.parent == 0) return &topLevel;
    WindowRecord* parent = Find(record.parent);
    return parent ? &parent->children : nullptr;
  }
  std::vector<WindowHandle>* ChildrenOf(WindowHandle parent) {
    if (parent == 0) return &topLevel;
    WindowRecord* record = Find(parent);
    return record ? &record->children : nullptr;
  }
};

// The table is never freed, for the same reason as the shell log: requests may arrive during
// static destruction.
WindowTable& Table() {
  static WindowTable* table = new WindowTable;
  return *table;
}

// Focus is tracked per thread. A destroyed window is cleared from it by DestroyWindow on the owner
// thread, and lazily by GetFocus elsewhere.
thread_local WindowHandle tlsFocus = 0;

// Children first, then the window itself.
void CollectPostOrder(WindowTable& table, WindowHandle window, std::vector<WindowHandle>& out) {
  WindowRecord* record = table.Find(window);
  if (!record) return;
  for (WindowHandle child : record->children) CollectPostOrder(table, child, out);
  out.push_back(window);
}

// The owner is captured before the record is erased, so ForgetInQueues can still find each owner's
// context.
struct Erased {
  ThreadId owner;
  WindowHandle window;
};

// Removes a window and everything below it from the table (lock held).
void EraseTree(WindowTable& table, WindowHandle root, std::vector<Erased>& erased) {
  std::vector<WindowHandle> order;
  CollectPostOrder(table, root, order);
  // The root was found, since the order is not empty, so dereferencing Find(root) just below is
  // sound.
  if (order.empty()) return;
  // Only the root is unlinked from its siblings. Its descendants' records are erased wholesale, so
  // their own lists need no edits.
  if (std::vector<WindowHandle>* siblings = table.SiblingsOf(*table.Find(root))) {
    std::erase(*siblings, root);
  }
  for (WindowHandle window : order) {
    erased.push_back({table.Find(window)->owner, window});
    table.windows.erase(window);
    if (table.foreground == window) table.foreground = 0;
  }
}

// Drops what the owner threads still hold for windows that are gone: posted
// messages, timers, and sent calls (answered with 0); and their menu bars.
void ForgetInQueues(const std::vector<Erased>& erased) {
  std::vector<WindowHandle> windows;
  for (const Erased& e : erased) windows.push_back(e.window);
  // Menus are dropped for the whole batch first. The queues are then cleaned per owner thread.
  ForgetMenusOfWindows(windows);
  // Owners are deduplicated so each thread's context is locked once.
  std::vector<ThreadId> owners;
  for (const Erased& e : erased) {
    if (std::find(owners.begin(), owners.end(), e.owner) == owners.end()) owners.push_back(e.owner);
  }
  for (ThreadId owner : owners) {
    auto context = FindContext(owner);
    if (!context) continue;
    std::vector<std::shared_ptr<SentCall>> unanswered;
    {
      std::lock_guard lock(context->mutex);
      for (const Erased& e : erased) {
        if (e.owner != owner) continue;
        std::erase_if(context->posted, [&](const Message& m) { return m.window == e.window; });
        DropTimersOfWindow(*context, e.window);
        for (auto it = context->sent.begin(); it != context->sent.end();) {
          if ((*it)->message.window == e.window) {
            unanswered.push_back(*it);
            it = context->sent.erase(it);
          } else {
            ++it;
          }
        }
      }
    }
    // Each sender still waiting on a message to a vanished window gets 0 as its answer.
    for (auto& call : unanswered) call->Complete(0);
  }
}

}  // namespace

std::optional<WindowTarget> LookUpWindow(WindowHandle window) {
  WindowTable& table = Table();
  std::lock_guard lock(table.mutex);
  WindowRecord* record = table.Find(window);
  if (!record) return std::nullopt;
  // The result copies the owner and the shared procedure, so callers may run the procedure without
  // holding the table lock.
  return WindowTarget{record->owner, record->proc};
}

bool WindowExists(WindowHandle window) {
  WindowTable& table = Table();
  std::lock_guard lock(table.mutex);
  return table.Find(window) != nullptr;
}

void ForgetWindowsOfThread(ThreadId thread) {
  WindowTable& table = Table();
  std::vector<Erased> erased;
  {
    std::lock_guard lock(table.mutex);
    // Handles are gathered first because EraseTree changes the map while the loop would still be
    // walking it.
    std::vector<WindowHandle> owned;
    for (const auto& [handle, record] : table.windows) {
      if (record.owner == thread) owned.push_back(handle);
    }
    // Their procedures are kept rather than destroyed: the code behind them
    // may belong to a module that has been unloaded by now.
    static auto* kept = new std::vector<std::shared_ptr<const WindowProc>>;
    for (WindowHandle window : owned) {
      // If an owned window was already erased along with an owned ancestor, its tree is empty and
      // it is skipped. Children owned by other threads go with their parent.
      std::vector<WindowHandle> tree;
      CollectPostOrder(table, window, tree);
      for (WindowHandle w : tree) {
        // The procedure is moved out before the erase, so removing the record does not destroy it.
        if (auto& proc = table.Find(w)->proc) kept->push_back(std::move(proc));
      }
      EraseTree(table, window, erased);
    }
  }
  // This runs after the table lock is dropped, because it takes each context's own lock.
  ForgetInQueues(erased);
}

LResult CallWindow(const Message& message, bool sent) {
  auto target = LookUpWindow(message.window);
  // Only the owner thread runs a window's procedure. Gone windows and calls from other threads
  // answer 0.
  if (!target || target->owner != CurrentThreadId()) return 0;
  if (sent) {
    Message seen = message;  // the hooks look; they do not change what the window gets
    RunHooks(HookType::kCallWndProc, target->owner, seen);
  }
  // A null pointer and an empty function both count as no procedure.
  if (!target->proc || !*target->proc) return 0;
  return (*target->proc)(message.window, message.msg, message.wParam, message.lParam);
}

void SetWindowId(WindowHandle window, int id) {
  WindowTable& table = Table();
  std::lock_guard lock(table.mutex);
  if (WindowRecord* record = table.Find(window)) record->id = id;
}

int WindowId(WindowHandle window) {
  WindowTable& table = Table();
  std::lock_guard lock(table.mutex);
  WindowRecord* record = table.Find(window);
  return record ? record->id : 0;
}

bool SetWindowRect(WindowHandle window, const Rect& rect) {
  WindowTable& table = Table();
  std::lock_guard lock(table.mutex);
  WindowRecord* record = table.Find(window);
  if (!record) return false;
  record->rect = rect;
  return true;
}

// The window moves to the end of its sibling list, which is the order FirstChild, NextSibling and
// FindChild walk.
bool MoveToLast(WindowHandle window) {
  WindowTable& table = Table();
  std::lock_guard lock(table.mutex);
  WindowRecord* record = table.Find(window);
  std::vector<WindowHandle>* siblings = record ? table.SiblingsOf(*record) : nullptr;
  if (!siblings) return false;
  std::erase(*siblings, window);
  siblings->push_back(window);
  return true;
}

}  // namespace native

using namespace native;

WindowHandle CreateWindow(std::string_view className, WindowHandle parent, WindowProc proc,
                          std::string_view text, Rect rect) {
  const ThreadId owner = CurrentThreadId();
  WindowTable& table = Table();
  WindowHandle window = 0;
  {
    std::lock_guard lock(table.mutex);
    // A non-zero parent that does not exist makes creation fail with 0.
    std::vector<WindowHandle>* siblings = table.ChildrenOf(parent);
    if (!siblings) return 0;
    window = table.next++;
    siblings->push_back(window);
    // The record is complete before kWmCreate is sent, so the procedure can query its own window.
    WindowRecord& record = table.windows[window];
    record.className = std::string(className);
    record.parent = parent;
    record.owner = owner;
    if (proc) record.proc = std::make_shared<const WindowProc>(std::move(proc));
    record.text = std::string(text);
    record.rect = rect;
    // Top-level windows start hidden and children start shown.
    record.visible = parent != 0;  // as the Win32 backend creates children
  }
  // The message is sent outside the lock, because the procedure may call functions that lock the
  // non-recursive table mutex.
  if (SendMessage(window, kWmCreate, 0, 0) == -1) {  // the window refused to be created
    DestroyWindow(window);
    return 0;
  }
  return window;
}

bool DestroyWindow(WindowHandle window) {
  WindowTable& table = Table();
  std::vector<WindowHandle> order;
  {
    std::lock_guard lock(table.mutex);
    WindowRecord* record = table.Find(window);
    // Only the owner thread may destroy a window. A repeated call during an ongoing destroy
    // reports true without resending anything.
    if (!record || record->owner != CurrentThreadId()) return false;
    if (record->destroying) return true;
    CollectPostOrder(table, window, order);
    // Windows already marked by an outer destroy are left out. For example, destroying child B
    // from A's kWmDestroy sends B nothing new.
    std::erase_if(order, [&](WindowHandle w) { return table.Find(w)->destroying; });
    for (WindowHandle w : order) table.Find(w)->destroying = true;
  }
  // The messages go out without the lock, and children hear first. The records still exist, so
  // procedures can query them.
  for (WindowHandle w : order) SendMessage(w, kWmDestroy, 0, 0);
  std::vector<Erased> erased;
  {
    std::lock_guard lock(table.mutex);
    EraseTree(table, window, erased);
  }
  ForgetInQueues(erased);
  // Only this thread's focus can be cleared here. Other threads drop a stale focus in GetFocus.
  for (const Erased& e : erased) {
    if (tlsFocus == e.window) tlsFocus = 0;
  }
  return true;
}

WindowProc SetWindowProc(WindowHandle window, WindowProc proc) {
  WindowTable& table = Table();
  std::shared_ptr<const WindowProc> old;
  {
    std::lock_guard lock(table.mutex);
    WindowRecord* record = table.Find(window);
    if (!record || record->owner != CurrentThreadId()) return {};
    // Passing an empty function stores null. The old shared copy is returned by value, or an empty
    // function when the window is missing or owned by another thread.
    old = std::exchange(record->proc,
                        proc ? std::make_shared<const WindowProc>(std::move(proc)) : nullptr);
  }
  return old ? *old : WindowProc{};
}

bool IsWindow(WindowHandle window) { return WindowExists(window); }

namespace {
// Reads one field of a window under the table's lock.
template <typename T, typename F>
T Read(WindowHandle window, T missing, F field) {
  WindowTable& table = Table();
  std::lock_guard lock(table.mutex);
  WindowRecord* record = table.Find(window);
  return record ? field(*record) : missing;
}
}  // namespace

std::string GetClassName(WindowHandle window) {
  return Read(window, std::string(), [](const WindowRecord& r) { return r.className; });
}

WindowHandle GetParent(WindowHandle window) {
  return Read(window, WindowHandle{0}, [](const WindowRecord& r) { return r.parent; });
}

ThreadId GetWindowThread(WindowHandle window) {
  return Read(window, ThreadId{0}, [](const WindowRecord& r) { return r.owner; });
}

// A parent of 0 yields the first top-level window.
WindowHandle FirstChild(WindowHandle parent) { return FindChild(parent, 0, {}); }

WindowHandle NextSibling(WindowHandle window) {
  WindowTable& table = Table();
  std::lock_guard lock(table.mutex);
  WindowRecord* record = table.Find(window);
  if (!record) return 0;
  std::vector<WindowHandle>* siblings = table.SiblingsOf(*record);
  if (!siblings) return 0;
  auto it = std::find(siblings->begin(), siblings->end(), window);
  // The last sibling, or a window not in its parent's list, gives 0.
  if (it == siblings->end() || ++it == siblings->end()) return 0;
  return *it;
}

WindowHandle FindChild(WindowHandle parent, WindowHandle after, std::string_view className) {
  WindowTable& table = Table();
  std::lock_guard lock(table.mutex);
  std::vector<WindowHandle>* children = table.ChildrenOf(parent);
  if (!children) return 0;
  auto it = children->begin();
  // A non-zero after that is not among the children gives 0 rather than restarting the search. An
  // empty className matches any class.
  if (after != 0) {
    it = std::find(children->begin(), children->end(), after);
    if (it == children->end()) return 0;
    ++it;
  }
  for (; it != children->end(); ++it) {
    if (className.empty() || EqualNoCase(table.Find(*it)->className, className)) return *it;
  }
  return 0;
}

std::string GetWindowText(WindowHandle window) {
  return Read(window, std::string(), [](const WindowRecord& r) { return r.text; });
}

bool SetWindowText(WindowHandle window, std::string_view text) {
  WindowTable& table = Table();
  std::lock_guard lock(table.mutex);
  WindowRecord* record = table.Find(window);
  if (!record) return false;
  record->text = std::string(text);
  return true;
}

bool GetWindowRect(WindowHandle window, Rect& rect) {
  WindowTable& table = Table();
  std::lock_guard lock(table.mutex);
  WindowRecord* record = table.Find(window);
  if (!record) return false;
  rect = record->rect;
  return true;
}

bool ShowWindow(WindowHandle window, int showCommand) {
  bool wasVisible = false, visible = false;
  {
    WindowTable& table = Table();
    std::lock_guard lock(table.mutex);
    WindowRecord* record = table.Find(window);
    if (!record) return false;
    wasVisible = record->visible;
    // kSwHide only hides. The listed minimise and restore commands also set or clear iconic, and
    // any other command shows the window without touching iconic.
    switch (showCommand) {
      case kSwHide:
        record->visible = false;
        break;
      case 2:  // show minimised
      case 6:  // minimise
      case 7:  // show minimised, not active
        record->visible = true;
        record->iconic = true;
        break;
      case 1:  // show normal
      case 3:  // maximise
      case kSwRestore:
        record->visible = true;
        record->iconic = false;
        break;
      default:
        record->visible = true;
        break;
    }
    visible = record->visible;
  }
  // As the system does, the window (and the thread's hooks) hear of it.
  if (visible != wasVisible) SendMessage(window, kWmShowWindow, visible ? 1 : 0, 0);
  return true;
}

bool EnableWindow(WindowHandle window, bool enable) {
  bool changed = false;
  {
    WindowTable& table = Table();
    std::lock_guard lock(table.mutex);
    WindowRecord* record = table.Find(window);
    if (!record) return false;
    changed = record->enabled != enable;
    record->enabled = enable;
  }
  // As with visibility, kWmEnable is sent only when the state changes.
  if (changed) SendMessage(window, kWmEnable, enable ? 1 : 0, 0);
  return true;
}

bool IsWindowEnabled(WindowHandle window) {
  return Read(window, false, [](const WindowRecord& r) { return r.enabled; });
}

bool IsWindowVisible(WindowHandle window) {
  WindowTable& table = Table();
  std::lock_guard lock(table.mutex);
  WindowRecord* record = table.Find(window);
  if (!record) return false;
  // Every ancestor must be visible too. For example, a shown child of a hidden top-level window
  // gives false.
  for (; record; record = record->parent ? table.Find(record->parent) : nullptr) {
    if (!record->visible) return false;
  }
  return true;
}

bool IsIconic(WindowHandle window) {
  return Read(window, false, [](const WindowRecord& r) { return r.iconic; });
}

bool SetForegroundWindow(WindowHandle window) {
  WindowTable& table = Table();
  std::lock_guard lock(table.mutex);
  if (!table.Find(window)) return false;
  table.foreground = window;
  return true;
}

WindowHandle GetForegroundWindow() {
  WindowTable& table = Table();
  std::lock_guard lock(table.mutex);
  return table.foreground;  // forgotten when the window is destroyed
}

bool InvalidateAndUpdate(WindowHandle window) { return WindowExists(window); }

WindowHandle GetFocus() {
  // The stale handle is cleared here, which covers windows destroyed by another thread.
  if (tlsFocus != 0 && !WindowExists(tlsFocus)) tlsFocus = 0;
  return tlsFocus;
}

void SetFocus(WindowHandle window) {
  // A missing window is ignored, and 0 clears the focus.
  if (window != 0 && !WindowExists(window)) return;
  const WindowHandle old = GetFocus();
  if (old == window) return;
  tlsFocus = window;
  // The windows hear of it on their own thread only: a send to another
  // thread could wait for a thread that waits for this one.
  const ThreadId self = CurrentThreadId();
  if (old != 0 && GetWindowThread(old) == self) SendMessage(old, kWmKillFocus, window, 0);
  // The kWmKillFocus handler may have moved the focus again. In that case kWmSetFocus is not sent
  // to a window that no longer holds it.
  if (window != 0 && tlsFocus == window && GetWindowThread(window) == self) {
    SendMessage(window, kWmSetFocus, old, 0);
  }
}

// This counts the windows of every thread, not only the caller's.
int LiveWindowCount() {
  WindowTable& table = Table();
  std::lock_guard lock(table.mutex);
  return static_cast<int>(table.windows.size());
}

}  // namespace plat
