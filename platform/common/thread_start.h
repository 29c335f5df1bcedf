// What each backend does first on a thread that plat::Thread starts.
#pragma once

#include "platform/types.h"

namespace plat::backend {

// Runs on the new thread before its body, while Start still waits: gives the
// thread its message queue at once, so that messages posted to it as soon as
// Start returns are not lost, and returns the thread's platform id.
ThreadId PrepareStartedThread();

}  // namespace plat::backend
