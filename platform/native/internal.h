// Internals shared by the files of the native backend: per-thread contexts
// (message queue, timers, waiter), and the hooks between the services.
//
// Locks: a thread context's lock may be held while the window table's lock is
// taken; an event's lock while a waiter's lock is taken. Nothing else nests.
// No lock is held while a window procedure, a hook or an answerer runs.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/common/text.h"
#include "platform/hook.h"
#include "platform/types.h"
#include "platform/window.h"

namespace plat {
class Event;
}

namespace plat::native {

using common::EqualNoCase;

using Clock = std::chrono::steady_clock;

// Wakes one sleeping thread. Anything that may end a thread's wait (a
// message, a sent call, an event being set, a sent call being answered)
// calls Wake; the thread re-checks its conditions after every wake-up.
class Waiter {
 public:
  void Wake();
  // Sleeps until woken (consuming the wake-up) or until `deadline` (nullopt:
  // no limit). Returns at once when a wake-up is pending.
  void Sleep(std::optional<Clock::time_point> deadline);

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool woken_ = false;
};

// One SendMessage across threads, waiting in the owner's sent queue.
struct SentCall {
  Message message;
  std::shared_ptr<Waiter> sender;
  std::atomic<bool> done{false};
  LResult result = 0;

  void Complete(LResult value);
};

struct TimerRecord {
  WindowHandle window = 0;
  std::uintptr_t id = 0;
  Clock::duration interval{};
  Clock::time_point due{};
  bool pending = false;  // a kWmTimer of it is in the posted queue
};

// Everything the platform keeps for one thread. Created when the thread
// first needs it (CurrentThreadId creates it), torn down at thread exit.
struct ThreadContext {
  ThreadId id = 0;
  std::shared_ptr<Waiter> waiter = std::make_shared<Waiter>();

  std::mutex mutex;  // guards the members below
  bool alive = true;
  std::deque<Message> posted;
  std::deque<std::shared_ptr<SentCall>> sent;
  std::vector<TimerRecord> timers;

  // Queues a posted message and wakes the thread; false once the thread ended.
  bool Post(const Message& message);
};

// The calling thread's context (created on first use).
ThreadContext& CurrentContext();
// The context of a live thread, or null.
std::shared_ptr<ThreadContext> FindContext(ThreadId thread);

// Windows (window.cpp).
struct WindowTarget {
  ThreadId owner = 0;
  std::shared_ptr<const WindowProc> proc;  // null: answers 0
};
std::optional<WindowTarget> LookUpWindow(WindowHandle window);
bool WindowExists(WindowHandle window);
// Forgets the windows of an ending thread (and their children) without
// calling their procedures.
void ForgetWindowsOfThread(ThreadId thread);

// Menus (menu.cpp): drops the menu bars of windows that are gone, and
// destroys those menus, as the system destroys a window's menu with it.
void ForgetMenusOfWindows(const std::vector<WindowHandle>& windows);

// A control's identifier (window.cpp), its rectangle, and moving a window to
// the end of its siblings (the bottom of the Win32 z-order).
void SetWindowId(WindowHandle window, int id);
int WindowId(WindowHandle window);
bool SetWindowRect(WindowHandle window, const Rect& rect);
bool MoveToLast(WindowHandle window);

// Calls a window procedure on the owner thread, with the call-window-procedure
// hooks first (sent messages) or without (dispatched messages).
LResult CallWindow(const Message& message, bool sent);

// Hooks (hook.cpp).
void RunHooks(HookType type, ThreadId thread, Message& message);
void ForgetHooksOfThread(ThreadId thread);

// Timers (timer.cpp); the caller holds the context's lock.
void QueueDueTimers(ThreadContext& context, Clock::time_point now);
std::optional<Clock::time_point> NextTimerDue(const ThreadContext& context);
void TimerMessageTaken(ThreadContext& context, const Message& message);
void DropTimersOfWindow(ThreadContext& context, WindowHandle window);
void AdjustLiveTimers(int delta);

// Events (event.cpp): waiting on several events together.
void AddWaiter(Event* event, const std::shared_ptr<Waiter>& waiter);
void RemoveWaiter(Event* event, const Waiter* waiter);
// Takes the event's state: true when set (an automatic-reset event is reset).
bool TryTake(Event* event);

// The deadline of a time-out in ms (negative: none).
std::optional<Clock::time_point> DeadlineAfter(int timeoutMs);

}  // namespace plat::native
