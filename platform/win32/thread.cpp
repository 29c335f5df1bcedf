// Threads on Win32: std::thread (winpthreads), with the system thread id
// taken inside the thread before Start returns.
#include "platform/thread.h"

#include <windows.h>

#include <atomic>
#include <future>

namespace plat {
namespace {
std::atomic<int> g_liveThreads{0};
}  // namespace

Thread::Thread(std::function<void()> body) { Start(std::move(body)); }

Thread::~Thread() { Join(); }

bool Thread::Start(std::function<void()> body) {
  if (thread_.joinable()) return false;
  std::promise<ThreadId> started;
  std::future<ThreadId> id = started.get_future();
  ++g_liveThreads;
  thread_ = std::thread([body = std::move(body), started = std::move(started)]() mutable {
    // Make the message queue now, so that messages posted to the thread as
    // soon as Start returns are not lost.
    MSG m;
    ::PeekMessageA(&m, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    started.set_value(::GetCurrentThreadId());
    if (body) body();
    --g_liveThreads;
  });
  id_ = id.get();
  return true;
}

void Thread::Join() {
  if (thread_.joinable()) thread_.join();
}

int LiveThreadCount() { return g_liveThreads.load(); }

}  // namespace plat
