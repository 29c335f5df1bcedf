// Native backend: threads with a live count.
#include "platform/thread.h"

#include <atomic>
#include <future>

#include "platform/message_queue.h"

namespace plat {
namespace {
std::atomic<int> liveThreads{0};
}  // namespace

Thread::Thread(std::function<void()> body) { Start(std::move(body)); }

Thread::~Thread() { Join(); }

bool Thread::Start(std::function<void()> body) {
  if (thread_.joinable()) return false;
  std::promise<ThreadId> started;
  std::future<ThreadId> id = started.get_future();
  ++liveThreads;
  thread_ = std::thread([body = std::move(body), started = std::move(started)]() mutable {
    started.set_value(CurrentThreadId());
    if (body) body();
    --liveThreads;
  });
  id_ = id.get();  // known before Start returns
  return true;
}

void Thread::Join() {
  if (thread_.joinable()) thread_.join();
}

int LiveThreadCount() { return liveThreads.load(); }

}  // namespace plat
