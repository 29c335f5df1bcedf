// Threads with a live count, so that shutdown can be checked to leave none
// behind.
#pragma once

#include <functional>
#include <thread>

#include "platform/types.h"

namespace plat {

// A joinable thread that counts itself live from start to end. The destructor
// joins. Its message queue (see message_queue.h) is created on first use.
class Thread {
 public:
  Thread() = default;
  explicit Thread(std::function<void()> body);
  ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Starts the body (for threads created "suspended"); false when started.
  bool Start(std::function<void()> body);
  void Join();
  bool Joinable() const { return thread_.joinable(); }
  // The platform id of the running thread (0 before start).
  ThreadId Id() const { return id_; }

 private:
  std::thread thread_;
  ThreadId id_ = 0;
};

// Threads started through this layer and not yet ended.
int LiveThreadCount();

// Starts `body` on a thread that nobody joins (work that may outlive its
// caller, such as a name lookup that a time-out gave up on). The module that
// holds `moduleAddress` (pass a function of the caller's own module) stays
// loaded until the body has returned and its captures are destroyed: a
// library unloaded meanwhile is unmapped only after the thread is done with
// its code. False when no thread could be started; the body is then not run.
// Such threads are not counted by LiveThreadCount.
bool StartDetachedThread(const void* moduleAddress, std::function<void()> body);

}  // namespace plat
