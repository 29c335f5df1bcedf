// TUiInbox: calls that a worker thread hands to the thread that waits for it.
//
// The worker never touches windows: it posts a call, and the waiting thread
// (the user-interface thread, which owns the windows) runs it in Deliver while
// it waits. Posting never blocks the worker on the waiting thread, so a
// waiter that stops listening cannot deadlock it.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/event.h"

namespace orvane::groups {

class TUiInbox {
 public:
  TUiInbox();
  TUiInbox(const TUiInbox&) = delete;
  TUiInbox& operator=(const TUiInbox&) = delete;

  // Any thread: queues `call` and sets Pending().
  void Post(std::function<void()> call);

  // The waiting thread: runs the queued calls in the order they were posted.
  void Deliver();

  // Set (automatic reset) when calls are waiting; for the waiter's wait.
  plat::Event& Pending() { return *pending_; }

 private:
  std::mutex mutex_;
  std::vector<std::function<void()>> calls_;
  std::shared_ptr<plat::Event> pending_;
};

}  // namespace orvane::groups
