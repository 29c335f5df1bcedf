// Native backend: per-thread contexts, posted and sent messages, the pump.
#include "platform/message_queue.h"

#include <string>
#include <unordered_map>

#include "platform/event.h"
#include "platform/native/internal.h"

namespace plat {
namespace native {

void Waiter::Wake() {
  std::lock_guard lock(mutex_);
  woken_ = true;
  cv_.notify_all();
}

void Waiter::Sleep(std::optional<Clock::time_point> deadline) {
  std::unique_lock lock(mutex_);
  if (deadline) {
    cv_.wait_until(lock, *deadline, [this] { return woken_; });
  } else {
    cv_.wait(lock, [this] { return woken_; });
  }
  woken_ = false;
}

void SentCall::Complete(LResult value) {
  result = value;
  done.store(true, std::memory_order_release);
  sender->Wake();
}

bool ThreadContext::Post(const Message& message) {
  {
    std::lock_guard lock(mutex);
    if (!alive) return false;
    posted.push_back(message);
  }
  waiter->Wake();
  return true;
}

std::optional<Clock::time_point> DeadlineAfter(int timeoutMs) {
  if (timeoutMs < 0) return std::nullopt;
  return Clock::now() + std::chrono::milliseconds(timeoutMs);
}

namespace {

struct ThreadTable {
  std::mutex mutex;
  std::unordered_map<ThreadId, std::shared_ptr<ThreadContext>> contexts;
  std::atomic<ThreadId> nextId{1000};
};

// Never destroyed: threads may end while static objects are being destroyed.
ThreadTable& Threads() {
  static ThreadTable* table = new ThreadTable;
  return *table;
}

// Ends a thread's context: later posts fail, waiting senders get 0, its
// windows, timers and hooks go.
void TearDown(const std::shared_ptr<ThreadContext>& context) {
  {
    std::lock_guard lock(Threads().mutex);
    Threads().contexts.erase(context->id);
  }
  std::deque<std::shared_ptr<SentCall>> waiting;
  int timers = 0;
  {
    std::lock_guard lock(context->mutex);
    context->alive = false;
    waiting.swap(context->sent);
    context->posted.clear();
    timers = static_cast<int>(context->timers.size());
    context->timers.clear();
  }
  AdjustLiveTimers(-timers);
  for (auto& call : waiting) call->Complete(0);
  ForgetWindowsOfThread(context->id);
  ForgetHooksOfThread(context->id);
}

thread_local bool tlsEnded = false;  // the thread's context has been torn down
thread_local ThreadId tlsId = 0;

struct ContextHolder {
  std::shared_ptr<ThreadContext> context;
  ~ContextHolder() {
    tlsEnded = true;
    if (context) TearDown(context);
  }
};

thread_local ContextHolder tlsHolder;

std::shared_ptr<ThreadContext> MakeContext() {
  auto context = std::make_shared<ThreadContext>();
  context->id = Threads().nextId.fetch_add(1);
  std::lock_guard lock(Threads().mutex);
  Threads().contexts.emplace(context->id, context);
  return context;
}

// Runs every sent call waiting for the calling thread.
void HandleSentCalls(ThreadContext& context) {
  for (;;) {
    std::shared_ptr<SentCall> call;
    {
      std::lock_guard lock(context.mutex);
      if (context.sent.empty()) return;
      call = std::move(context.sent.front());
      context.sent.pop_front();
    }
    LResult result = 0;
    try {
      result = CallWindow(call->message, true);
    } catch (...) {
      call->Complete(0);  // the sender must not wait for ever
      throw;
    }
    call->Complete(result);
  }
}

// Takes or looks at the first posted message, queueing due timers first
// (those due at `timerNow`). Messages for windows that are gone are dropped.
bool TakePosted(ThreadContext& context, Message& out, bool remove, Clock::time_point timerNow) {
  {
    std::lock_guard lock(context.mutex);
    QueueDueTimers(context, timerNow);
    auto& posted = context.posted;
    while (!posted.empty() && posted.front().window != 0 && !WindowExists(posted.front().window)) {
      posted.pop_front();
    }
    if (posted.empty()) return false;
    out = posted.front();
    if (!remove) return true;
    posted.pop_front();
    TimerMessageTaken(context, out);
  }
  RunHooks(HookType::kGetMessage, context.id, out);
  return true;
}

// The time of the next due timer, bounded by `deadline`.
std::optional<Clock::time_point> WakeTime(ThreadContext& context,
                                          std::optional<Clock::time_point> deadline) {
  std::optional<Clock::time_point> next;
  {
    std::lock_guard lock(context.mutex);
    next = NextTimerDue(context);
  }
  if (!next) return deadline;
  if (!deadline) return next;
  return std::min(*next, *deadline);
}

struct RegisteredMessages {
  std::mutex mutex;
  std::unordered_map<std::string, std::uint32_t> numbers;  // by lower-case name
  std::uint32_t next = 0xC000;
};

}  // namespace

ThreadContext& CurrentContext() {
  if (tlsEnded) {
    // Called from another object's thread-exit clean-up after ours: the
    // thread keeps its id, but nothing reaches it any more.
    static thread_local ThreadContext* late = [] {
      auto* context = new ThreadContext;  // lives as long as the process
      context->id = tlsId;
      context->alive = false;
      return context;
    }();
    return *late;
  }
  if (!tlsHolder.context) {
    tlsHolder.context = MakeContext();
    tlsId = tlsHolder.context->id;
  }
  return *tlsHolder.context;
}

std::shared_ptr<ThreadContext> FindContext(ThreadId thread) {
  std::lock_guard lock(Threads().mutex);
  auto it = Threads().contexts.find(thread);
  return it == Threads().contexts.end() ? nullptr : it->second;
}

}  // namespace native

using namespace native;

std::uint32_t RegisterWindowMessage(std::string_view name) {
  if (name.empty()) return 0;
  static RegisteredMessages* table = new RegisteredMessages;
  std::lock_guard lock(table->mutex);
  auto [it, added] = table->numbers.try_emplace(common::LowerAscii(name), table->next);
  if (added) {
    if (table->next > 0xFFFF) {
      table->numbers.erase(it);
      return 0;
    }
    ++table->next;
  }
  return it->second;
}

bool PostMessage(WindowHandle window, std::uint32_t msg, WParam wParam, LParam lParam) {
  Message message{window, msg, wParam, lParam, TickCount()};
  auto target = LookUpWindow(window);
  if (!target) return false;
  auto context = FindContext(target->owner);
  return context && context->Post(message);
}

bool PostThreadMessage(ThreadId thread, std::uint32_t msg, WParam wParam, LParam lParam) {
  auto context = FindContext(thread);
  return context && context->Post(Message{0, msg, wParam, lParam, TickCount()});
}

LResult SendMessage(WindowHandle window, std::uint32_t msg, WParam wParam, LParam lParam) {
  Message message{window, msg, wParam, lParam, TickCount()};
  auto target = LookUpWindow(window);
  if (!target) return 0;
  ThreadContext& self = CurrentContext();
  if (target->owner == self.id) return CallWindow(message, true);

  auto context = FindContext(target->owner);
  if (!context) return 0;
  auto call = std::make_shared<SentCall>();
  call->message = message;
  call->sender = self.waiter;
  {
    std::lock_guard lock(context->mutex);
    if (!context->alive) return 0;
    context->sent.push_back(call);
  }
  context->waiter->Wake();
  // Wait for the answer, serving calls sent to this thread meanwhile so that
  // two threads sending to each other do not lock up.
  while (!call->done.load(std::memory_order_acquire)) {
    HandleSentCalls(self);
    if (call->done.load(std::memory_order_acquire)) break;
    self.waiter->Sleep(std::nullopt);
  }
  return call->result;
}

ThreadId CurrentThreadId() { return CurrentContext().id; }

std::uint32_t TickCount() {
  auto now = Clock::now().time_since_epoch();
  return static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

bool GetMessage(Message& out) {
  ThreadContext& self = CurrentContext();
  for (;;) {
    HandleSentCalls(self);
    if (TakePosted(self, out, true, Clock::now())) return out.msg != kWmQuit;
    if (!self.alive) {  // a thread past its end gets nothing more
      out = Message{0, kWmQuit, 0, 0, TickCount()};
      return false;
    }
    self.waiter->Sleep(WakeTime(self, std::nullopt));
  }
}

bool PeekMessage(Message& out, bool remove) {
  ThreadContext& self = CurrentContext();
  HandleSentCalls(self);
  return TakePosted(self, out, remove, Clock::now());
}

LResult DispatchMessage(const Message& message) {
  if (message.window == 0) return 0;
  return CallWindow(message, false);
}

void ProcessMessages() {
  ThreadContext& self = CurrentContext();
  // Timers due after the start wait for the next call, so that a short
  // interval cannot keep this loop going.
  const Clock::time_point start = Clock::now();
  Message message;
  for (;;) {
    HandleSentCalls(self);
    if (!TakePosted(self, message, true, start)) return;
    if (message.msg == kWmQuit) {
      std::lock_guard lock(self.mutex);
      self.posted.push_front(message);
      return;
    }
    DispatchMessage(message);
  }
}

void PostQuitMessage(int exitCode) {
  CurrentContext().Post(Message{
      0, kWmQuit, static_cast<WParam>(static_cast<std::intptr_t>(exitCode)), 0, TickCount()});
}

int MsgWaitForEvents(std::span<Event* const> events, int timeoutMs) {
  ThreadContext& self = CurrentContext();
  const auto deadline = DeadlineAfter(timeoutMs);
  for (Event* event : events) AddWaiter(event, self.waiter);
  int result = -1;
  for (;;) {
    HandleSentCalls(self);
    bool found = false;
    for (std::size_t i = 0; i < events.size() && !found; ++i) {
      if (TryTake(events[i])) {
        result = static_cast<int>(i);
        found = true;
      }
    }
    if (found) break;
    {
      std::lock_guard lock(self.mutex);
      QueueDueTimers(self, Clock::now());
      if (!self.posted.empty()) {
        result = static_cast<int>(events.size());
        break;
      }
    }
    if (deadline && Clock::now() >= *deadline) break;
    self.waiter->Sleep(WakeTime(self, deadline));
  }
  for (Event* event : events) RemoveWaiter(event, self.waiter.get());
  return result;
}

}  // namespace plat
