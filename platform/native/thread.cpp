// Native backend: the first step on a started thread.
#include "platform/common/thread_start.h"
#include "platform/message_queue.h"

namespace plat::backend {

// The thread's context, and with it its message queue, comes with its id.
ThreadId PrepareStartedThread() { return CurrentThreadId(); }

}  // namespace plat::backend
