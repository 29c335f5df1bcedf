// Win32 backend: the first step on a started thread (std::thread runs on
// winpthreads; the system thread id is taken inside the thread).
#include <windows.h>

#include "platform/common/thread_start.h"

namespace plat::backend {

ThreadId PrepareStartedThread() {
  // The system makes a thread's message queue on its first message call.
  MSG m;
  ::PeekMessageA(&m, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
  return ::GetCurrentThreadId();
}

}  // namespace plat::backend
