// Native backend: get-message and call-window-procedure hooks per thread.
#include "platform/hook.h"

#include <algorithm>
#include <vector>

#include "platform/native/internal.h"

namespace plat {
namespace native {
namespace {

struct HookRecord {
  HookHandle handle = 0;
  HookType type{};
  ThreadId thread = 0;
  std::shared_ptr<const HookProc> proc;
};

struct HookTable {
  std::mutex mutex;
  std::vector<HookRecord> hooks;  // oldest first
  HookHandle next = 0x20000;
};

HookTable& Hooks() {
  static HookTable* table = new HookTable;
  return *table;
}

}  // namespace

void RunHooks(HookType type, ThreadId thread, Message& message) {
  // The matching procedures are copied, newest first, and run after the lock is released, so a
  // hook may install or remove hooks; a hook removed meanwhile still runs this once, because the
  // copy keeps it alive.
  std::vector<std::shared_ptr<const HookProc>> chain;
  {
    HookTable& table = Hooks();
    std::lock_guard lock(table.mutex);
    for (auto it = table.hooks.rbegin(); it != table.hooks.rend(); ++it) {  // newest first
      if (it->type == type && it->thread == thread) chain.push_back(it->proc);
    }
  }
  // Each hook gets code 0 and the same message, so a change one hook makes is seen by the next.
  for (const auto& proc : chain) (*proc)(0, message);
}

void ForgetHooksOfThread(ThreadId thread) {
  HookTable& table = Hooks();
  std::lock_guard lock(table.mutex);
  // The procedures are kept rather than destroyed: the code behind them may
  // belong to a module that has been unloaded by now.
  static auto* kept = new std::vector<std::shared_ptr<const HookProc>>;
  // Runs under the table lock; each procedure is moved into the kept list before its record is
  // erased.
  std::erase_if(table.hooks, [&](HookRecord& h) {
    if (h.thread != thread) return false;
    kept->push_back(std::move(h.proc));
    return true;
  });
}

}  // namespace native

using namespace native;

HookHandle InstallHook(HookType type, ThreadId thread, HookProc proc) {
  // Returns 0 for an empty procedure, for a type other than the two supported ones, or for a
  // thread with no live context.
  if (!proc) return 0;
  if (type != HookType::kGetMessage && type != HookType::kCallWndProc) return 0;
  if (!FindContext(thread)) return 0;
  HookTable& table = Hooks();
  std::lock_guard lock(table.mutex);
  HookHandle handle = table.next++;
  table.hooks.push_back(
      HookRecord{handle, type, thread, std::make_shared<const HookProc>(std::move(proc))});
  return handle;
}

bool RemoveHook(HookHandle hook) {
  HookTable& table = Hooks();
  std::lock_guard lock(table.mutex);
  // False when no hook has this handle, for example one already removed or forgotten with its
  // thread.
  return std::erase_if(table.hooks, [&](const HookRecord& h) { return h.handle == hook; }) > 0;
}

int LiveHookCount() {
  HookTable& table = Hooks();
  std::lock_guard lock(table.mutex);
  return static_cast<int>(table.hooks.size());
}

}  // namespace plat
