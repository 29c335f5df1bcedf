// Kernel-style events: manual or automatic reset, optionally named.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace plat {

// An event object. A named event is shared: Create with a name that is already
// in use returns the existing event (its reset mode and state unchanged) and
// Open finds it. The object lives until the last reference is released.
class Event {
 public:
  virtual ~Event() = default;

  // Creates an event. `name` empty: an unnamed event.
  static std::shared_ptr<Event> Create(bool manualReset, bool initialState,
                                       std::string_view name = {});

  // Finds a named event created earlier in this process; null when none.
  static std::shared_ptr<Event> Open(std::string_view name);

  virtual void Set() = 0;
  virtual void Reset() = 0;

  // Waits until set (an automatic-reset event is then reset). `timeoutMs`
  // 0 tests without waiting, -1 waits forever. True when it was set.
  virtual bool Wait(int timeoutMs) = 0;

  virtual const std::string& Name() const = 0;
};

// Waits until any of `events` is set; returns its index (an automatic-reset
// event that satisfies the wait is reset), or -1 on time-out.
int WaitForAny(std::span<Event* const> events, int timeoutMs);

// Number of live event objects in the process.
int LiveEventCount();

}  // namespace plat
