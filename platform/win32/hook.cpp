// Window hooks on Win32.
//
// The system calls one hook procedure per installed hook and does not say
// which installation it belongs to. So this backend installs at most one
// system hook per (type, thread) - one static procedure per type - and keeps
// the registered procedures in a list behind it; each plat handle names one
// entry of that list. The system hook goes when its last entry is removed.
#include "platform/hook.h"

#include <windows.h>

#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/win32/internal.h"

namespace plat {
namespace {

struct Registered {
  HookHandle handle;
  std::shared_ptr<const HookProc> proc;
};

struct SystemHook {
  HHOOK hook = nullptr;
  std::vector<Registered> procs;  // in order of installation
};

using HookKey = std::pair<int, ThreadId>;  // hook type, thread

struct HookTable {
  std::mutex mu;
  std::map<HookKey, SystemHook> hooks;
  std::map<HookHandle, HookKey> owner;
  HookHandle next = 1;
};

HookTable& Hooks() {
  static HookTable table;
  return table;
}

// The procedures registered for `type` on the calling thread, and the system
// hook to pass on to.
HHOOK Snapshot(int type, std::vector<std::shared_ptr<const HookProc>>& procs) {
  HookTable& t = Hooks();
  std::lock_guard<std::mutex> lock(t.mu);
  auto it = t.hooks.find({type, ::GetCurrentThreadId()});
  if (it == t.hooks.end()) return nullptr;
  for (const Registered& r : it->second.procs) procs.push_back(r.proc);
  return it->second.hook;
}

LRESULT CALLBACK GetMessageHook(int code, WPARAM wParam, LPARAM lParam) {
  std::vector<std::shared_ptr<const HookProc>> procs;
  HHOOK next = Snapshot(WH_GETMESSAGE, procs);
  // Only messages leaving the queue: a peek that leaves one in place is not
  // a take.
  if (code >= 0 && wParam == PM_REMOVE) {
    MSG* m = reinterpret_cast<MSG*>(lParam);
    Message message;
    message.window = reinterpret_cast<WindowHandle>(m->hwnd);
    message.msg = m->message;
    message.wParam = m->wParam;
    message.lParam = m->lParam;
    message.time = m->time;
    for (const auto& proc : procs) (*proc)(code, message);
    m->hwnd = reinterpret_cast<HWND>(message.window);
    m->message = message.msg;
    m->wParam = message.wParam;
    m->lParam = message.lParam;
  }
  return ::CallNextHookEx(next, code, wParam, lParam);
}

LRESULT CALLBACK CallWndProcHook(int code, WPARAM wParam, LPARAM lParam) {
  std::vector<std::shared_ptr<const HookProc>> procs;
  HHOOK next = Snapshot(WH_CALLWNDPROC, procs);
  if (code >= 0) {
    const CWPSTRUCT* c = reinterpret_cast<const CWPSTRUCT*>(lParam);
    Message message;
    message.window = reinterpret_cast<WindowHandle>(c->hwnd);
    message.msg = c->message;
    message.wParam = c->wParam;
    message.lParam = c->lParam;
    message.time = static_cast<std::uint32_t>(::GetMessageTime());
    for (const auto& proc : procs) (*proc)(code, message);
  }
  return ::CallNextHookEx(next, code, wParam, lParam);
}

}  // namespace

HookHandle InstallHook(HookType type, ThreadId thread, HookProc proc) {
  if (!proc || thread == 0) return 0;
  const int systemType = type == HookType::kGetMessage ? WH_GETMESSAGE : WH_CALLWNDPROC;
  HookTable& t = Hooks();
  std::lock_guard<std::mutex> lock(t.mu);
  const HookKey key{systemType, thread};
  SystemHook& sys = t.hooks[key];
  if (sys.hook == nullptr) {
    HOOKPROC fn = systemType == WH_GETMESSAGE ? &GetMessageHook : &CallWndProcHook;
    sys.hook =
        ::SetWindowsHookExA(systemType, fn, static_cast<HINSTANCE>(win32::BackendModule()), thread);
    if (sys.hook == nullptr) {
      t.hooks.erase(key);
      return 0;
    }
  }
  const HookHandle handle = t.next++;
  sys.procs.push_back({handle, std::make_shared<const HookProc>(std::move(proc))});
  t.owner[handle] = key;
  return handle;
}

bool RemoveHook(HookHandle hook) {
  HookTable& t = Hooks();
  std::lock_guard<std::mutex> lock(t.mu);
  auto o = t.owner.find(hook);
  if (o == t.owner.end()) return false;
  auto it = t.hooks.find(o->second);
  t.owner.erase(o);
  if (it == t.hooks.end()) return false;
  auto& procs = it->second.procs;
  for (auto p = procs.begin(); p != procs.end(); ++p) {
    if (p->handle == hook) {
      procs.erase(p);
      break;
    }
  }
  if (procs.empty()) {
    ::UnhookWindowsHookEx(it->second.hook);
    t.hooks.erase(it);
  }
  return true;
}

int LiveHookCount() {
  HookTable& t = Hooks();
  std::lock_guard<std::mutex> lock(t.mu);
  return static_cast<int>(t.owner.size());
}

}  // namespace plat
