// Native backend: events. Each event keeps the waiters of the threads that
// wait on it; Set wakes them, and each re-checks the events it waits for.
#include "platform/event.h"

#include <algorithm>
#include <map>
#include <vector>

#include "platform/native/internal.h"

namespace plat {
namespace native {
namespace {

// Counts EventImpl objects that are alive; LiveEventCount reports it.
std::atomic<int> liveEvents{0};

class EventImpl final : public Event {
 public:
  EventImpl(bool manualReset, bool initialState, std::string name)
      : manualReset_(manualReset), set_(initialState), name_(std::move(name)) {
    ++liveEvents;
  }
  ~EventImpl() override;

  void Set() override {
    std::lock_guard lock(mutex_);
    set_ = true;
    // Set only wakes the waiters; each one must still win Take, so for an auto-reset event a
    // single waiter succeeds.
    for (const auto& waiter : waiters_) waiter->Wake();
  }
  void Reset() override {
    std::lock_guard lock(mutex_);
    set_ = false;
  }
  bool Wait(int timeoutMs) override {
    Event* self = this;
    // Wait returns true only when index 0 was taken, and false on timeout.
    return WaitForAny(std::span<Event* const>(&self, 1), timeoutMs) == 0;
  }
  const std::string& Name() const override { return name_; }

  bool Take() {
    std::lock_guard lock(mutex_);
    if (!set_) return false;
    // A manual-reset event stays set, so every waiter that checks it succeeds until Reset.
    if (!manualReset_) set_ = false;
    return true;
  }
  void AddWaiter(const std::shared_ptr<Waiter>& waiter) {
    std::lock_guard lock(mutex_);
    waiters_.push_back(waiter);
  }
  void RemoveWaiter(const Waiter* waiter) {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(waiters_.begin(), waiters_.end(),
                           [&](const auto& w) { return w.get() == waiter; });
    if (it != waiters_.end()) waiters_.erase(it);
  }

 private:
  std::mutex mutex_;
  const bool manualReset_;
  bool set_;
  const std::string name_;
  std::vector<std::shared_ptr<Waiter>> waiters_;  // one entry per wait in progress
};

struct NamedEvents {
  std::mutex mutex;
  // Weak pointers keep the table from holding events alive; std::less<> lets find take a
  // string_view without building a string.
  std::map<std::string, std::weak_ptr<EventImpl>, std::less<>> byName;
};

NamedEvents& Named() {
  // The table is never deleted, so event destructors can still reach it whenever they run.
  static NamedEvents* table = new NamedEvents;
  return *table;
}

EventImpl::~EventImpl() {
  if (!name_.empty()) {
    NamedEvents& named = Named();
    std::lock_guard lock(named.mutex);
    // A new event of the same name may already have taken the entry.
    auto it = named.byName.find(name_);
    // The entry is erased only when it has expired, which leaves a newer event of the same name
    // registered.
    if (it != named.byName.end() && it->second.expired()) named.byName.erase(it);
  }
  --liveEvents;
}

// Every Event passed here must be an EventImpl, which is the only type Create makes.
EventImpl* Impl(Event* event) { return static_cast<EventImpl*>(event); }

}  // namespace

void AddWaiter(Event* event, const std::shared_ptr<Waiter>& waiter) {
  if (event) Impl(event)->AddWaiter(waiter);
}

void RemoveWaiter(Event* event, const Waiter* waiter) {
  if (event) Impl(event)->RemoveWaiter(waiter);
}

// A null event counts as not set.
bool TryTake(Event* event) { return event && Impl(event)->Take(); }

}  // namespace native

using namespace native;

std::shared_ptr<Event> Event::Create(bool manualReset, bool initialState, std::string_view name) {
  // Unnamed events never enter the table, so each call makes a distinct event.
  if (name.empty()) return std::make_shared<EventImpl>(manualReset, initialState, std::string());
  NamedEvents& named = Named();
  std::lock_guard lock(named.mutex);
  auto it = named.byName.find(name);
  if (it != named.byName.end()) {
    // A live event of that name is returned as it is; this call's manualReset and initialState are
    // ignored.
    if (auto existing = it->second.lock()) return existing;
  }
  auto event = std::make_shared<EventImpl>(manualReset, initialState, std::string(name));
  // insert_or_assign replaces an entry whose event has expired.
  named.byName.insert_or_assign(std::string(name), event);
  return event;
}

std::shared_ptr<Event> Event::Open(std::string_view name) {
  if (name.empty()) return nullptr;
  NamedEvents& named = Named();
  std::lock_guard lock(named.mutex);
  auto it = named.byName.find(name);
  // Null when the name is absent or its event is gone.
  return it == named.byName.end() ? nullptr : it->second.lock();
}

int WaitForAny(std::span<Event* const> events, int timeoutMs) {
  // Waiting on events alone does not create a message queue for the thread.
  thread_local std::shared_ptr<Waiter> waiter = std::make_shared<Waiter>();
  const auto deadline = DeadlineAfter(timeoutMs);
  // The waiter is registered on every event before the first check, so a Set after a failed check
  // still calls its Wake.
  for (Event* event : events) AddWaiter(event, waiter);
  int result = -1;
  for (;;) {
    for (std::size_t i = 0; i < events.size() && result < 0; ++i) {
      // At most one event is taken, the lowest index first; with events 1 and 2 both set, 1 is
      // returned and 2 stays set.
      if (TryTake(events[i])) result = static_cast<int>(i);
    }
    if (result >= 0 || (deadline && Clock::now() >= *deadline)) break;
    // With no timeout and no events, -1 is returned at once.
    if (!deadline && events.empty()) break;  // nothing could ever end the wait
    waiter->Sleep(deadline);
  }
  // The waiter is removed from every event, including those that were not taken.
  for (Event* event : events) RemoveWaiter(event, waiter.get());
  return result;
}

int LiveEventCount() { return liveEvents.load(); }

}  // namespace plat
