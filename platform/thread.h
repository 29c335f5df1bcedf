// Threads with a live count, so that shutdown can be checked to leave none
// behind.
#pragma once

#include <functional>
#include <string>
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

// Runs the body of a thread so that no exception ends the process (an
// exception that leaves a thread's first function would). An exception that
// leaves `body` is caught and its description (its what() text, or "unknown
// exception") handed to `failed`, which reports it and lets the thread's
// waiter see a failure; an exception that `failed` throws is dropped. True
// when `body` returned normally. Every thread body of the plug-in runs
// through this.
bool RunGuarded(const std::function<void()>& body,
                const std::function<void(const std::string& what)>& failed);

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
