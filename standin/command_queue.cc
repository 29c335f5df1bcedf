#include "standin/command_queue.h"

#include <utility>

namespace standin {

CommandQueue::CommandQueue(std::vector<CommandSyntax> syntaxes, RunFn run, ErrorFn error,
                           DialogFn dialogOpen, WakeFn wake, std::chrono::milliseconds dialogWait)
    : syntaxes_(std::move(syntaxes)),
      run_(std::move(run)),
      error_(std::move(error)),
      dialogOpen_(std::move(dialogOpen)),
      wake_(std::move(wake)),
      dialogWait_(dialogWait) {}

bool CommandQueue::Push(std::string line) {
  std::lock_guard lock(mutex_);
  if (closed_) return false;
  lines_.push_back(std::move(line));
  return true;
}

void CommandQueue::Close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  lines_.clear();
}

bool CommandQueue::closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

bool CommandQueue::DialogReady() {
  if (!dialogOpen_ || dialogOpen_()) return true;
  const Clock::time_point now = Clock::now();
  if (!waitEnds_) {
    waitEnds_ = now + dialogWait_;
    if (wake_) wake_(dialogWait_);
    return false;
  }
  return now >= *waitEnds_;
}

void CommandQueue::Deliver(Loop loop) {
  for (;;) {
    std::string line;
    {
      std::lock_guard lock(mutex_);
      if (lines_.empty()) return;
      line = lines_.front();
    }
    int index = -1;
    CommandArgs args;
    const Status s = ParseCommand(line, syntaxes_, &index, &args);
    const Delivery delivery = s.ok() && index >= 0 ? syntaxes_[index].delivery : Delivery::kInOrder;
    if (loop == Loop::kNested && delivery == Delivery::kInOrder) return;  // the main loop's
    if (delivery == Delivery::kOnDialog && !DialogReady()) return;
    waitEnds_.reset();
    {
      // Only this thread takes lines out, so the front is still `line`
      // unless Close, on another thread, has emptied the queue meanwhile.
      std::lock_guard lock(mutex_);
      if (lines_.empty()) return;
      lines_.pop_front();
    }
    if (!s.ok()) {
      error_(s.message());
      continue;
    }
    if (index < 0) continue;
    run_(index, args);
    if (loop == Loop::kNested) {
      // One line per pass of a nested loop: the loop looks at its state
      // (a click may have ended its dialog) before the next line acts.
      std::lock_guard lock(mutex_);
      if (!lines_.empty() && wake_) wake_(std::chrono::milliseconds(0));
      return;
    }
  }
}

}  // namespace standin
