#include "standin/command_queue.h"

#include <utility>

namespace standin {

CommandQueue::CommandQueue(std::vector<CommandSyntax> syntaxes, RunFn run, ErrorFn error)
    : syntaxes_(std::move(syntaxes)), run_(std::move(run)), error_(std::move(error)) {}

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

void CommandQueue::Deliver() {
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
    const bool atOnce = s.ok() && index >= 0 && syntaxes_[index].delivery == Delivery::kAtOnce;
    if (running() && !atOnce) return;  // the outer Deliver takes it up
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
    struct Running {
      int* depth;
      explicit Running(int* d) : depth(d) { ++*depth; }
      ~Running() { --*depth; }
    } running(&depth_);
    run_(index, args);
  }
}

}  // namespace standin
