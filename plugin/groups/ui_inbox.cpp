/*
 * Posted calls are queued under a mutex and an event is signalled; Deliver swaps the queue out and
 * runs the calls.
 */
#include "plugin/groups/ui_inbox.h"

#include <utility>

namespace orvane::groups {

TUiInbox::TUiInbox() : pending_(plat::Event::Create(false, false)) {}

void TUiInbox::Post(std::function<void()> call) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(std::move(call));
  }
  pending_->Set();
}

void TUiInbox::Deliver() {
  std::vector<std::function<void()>> calls;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The calls run outside the lock, so a running call can Post again without deadlock.
    calls.swap(calls_);
  }
  for (auto& call : calls) call();
}

}  // namespace orvane::groups
