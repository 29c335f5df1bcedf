// Threads with a live count. Portable: what a backend adds is only the first
// step on the new thread (platform/common/thread_start.h).
#include "platform/thread.h"

#include <atomic>
#include <exception>
#include <future>

#include "platform/common/thread_start.h"

namespace plat {

namespace {

// The count is process-wide by contract; only these functions reach it.
std::atomic<int>& LiveThreads() {
  static std::atomic<int> count{0};
  return count;
}

}  // namespace

Thread::Thread(std::function<void()> body) { Start(std::move(body)); }

Thread::~Thread() { Join(); }

bool Thread::Start(std::function<void()> body) {
  if (thread_.joinable()) return false;
  std::promise<ThreadId> started;
  std::future<ThreadId> id = started.get_future();
  ++LiveThreads();
  thread_ = std::thread([body = std::move(body), started = std::move(started)]() mutable {
    started.set_value(backend::PrepareStartedThread());
    if (body) body();
    --LiveThreads();
  });
  id_ = id.get();  // known before Start returns
  return true;
}

void Thread::Join() {
  if (thread_.joinable()) thread_.join();
}

int LiveThreadCount() { return LiveThreads().load(); }

bool RunGuarded(const std::function<void()>& body,
                const std::function<void(const std::string& what)>& failed) {
  std::string what;
  try {
    if (body) body();
    return true;
  } catch (const std::exception& error) {
    what = error.what();
  } catch (...) {
    what = "unknown exception";
  }
  try {
    if (failed) failed(what);
  } catch (...) {
    // The report itself failed (out of memory, most likely): the thread
    // still ends normally.
  }
  return false;
}

}  // namespace plat
