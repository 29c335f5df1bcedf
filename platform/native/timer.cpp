// Native backend: window timers, kept in the owner thread's context. The
// owner's waits wake at the next due time; a due timer queues one kWmTimer
// and queues no other until that one has been taken.
#include "platform/timer.h"

#include <algorithm>

#include "platform/message_queue.h"
#include "platform/native/internal.h"

namespace plat {
namespace native {
namespace {

std::atomic<int> liveTimers{0};

// The context of the thread that owns `window`, or null.
std::shared_ptr<ThreadContext> OwnerContext(WindowHandle window) {
  auto target = LookUpWindow(window);
  return target ? FindContext(target->owner) : nullptr;
}

}  // namespace

void AdjustLiveTimers(int delta) { liveTimers += delta; }

void QueueDueTimers(ThreadContext& context, Clock::time_point now) {
  for (TimerRecord& timer : context.timers) {
    if (timer.pending || timer.due > now) continue;
    context.posted.push_back(Message{timer.window, kWmTimer, timer.id, 0, TickCount()});
    timer.pending = true;
    timer.due = now + timer.interval;
  }
}

std::optional<Clock::time_point> NextTimerDue(const ThreadContext& context) {
  std::optional<Clock::time_point> next;
  for (const TimerRecord& timer : context.timers) {
    if (!timer.pending && (!next || timer.due < *next)) next = timer.due;
  }
  return next;
}

void TimerMessageTaken(ThreadContext& context, const Message& message) {
  if (message.msg != kWmTimer) return;
  for (TimerRecord& timer : context.timers) {
    if (timer.window == message.window && timer.id == message.wParam) timer.pending = false;
  }
}

void DropTimersOfWindow(ThreadContext& context, WindowHandle window) {
  AdjustLiveTimers(-static_cast<int>(
      std::erase_if(context.timers, [&](const TimerRecord& t) { return t.window == window; })));
}

}  // namespace native

using namespace native;

bool SetTimer(WindowHandle window, std::uintptr_t id, unsigned intervalMs) {
  auto context = OwnerContext(window);
  if (!context) return false;
  // As the system does, very short intervals are raised to 10 ms.
  const auto interval = std::chrono::milliseconds(std::max(intervalMs, 10u));
  {
    std::lock_guard lock(context->mutex);
    if (!context->alive) return false;
    auto it = std::find_if(context->timers.begin(), context->timers.end(),
                           [&](const TimerRecord& t) { return t.window == window && t.id == id; });
    if (it == context->timers.end()) {
      context->timers.push_back(TimerRecord{window, id, interval, {}, false});
      it = context->timers.end() - 1;
      AdjustLiveTimers(1);
    }
    it->interval = interval;
    it->due = Clock::now() + interval;
  }
  context->waiter->Wake();  // the owner's wait recomputes its wake-up time
  return true;
}

bool KillTimer(WindowHandle window, std::uintptr_t id) {
  auto context = OwnerContext(window);
  if (!context) return false;
  std::lock_guard lock(context->mutex);
  const auto removed = std::erase_if(
      context->timers, [&](const TimerRecord& t) { return t.window == window && t.id == id; });
  if (removed == 0) return false;
  AdjustLiveTimers(-static_cast<int>(removed));
  std::erase_if(context->posted, [&](const Message& m) {
    return m.window == window && m.msg == kWmTimer && m.wParam == id;
  });
  return true;
}

int LiveTimerCount() { return liveTimers.load(); }

}  // namespace plat
