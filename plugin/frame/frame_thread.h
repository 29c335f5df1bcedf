// A thread that is created suspended, told to terminate by a flag, and waited
// for by a user-interface thread that keeps handling its messages meanwhile
// (a worker may send messages to that thread while it ends). Nothing that
// Run throws ends the process.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "platform/event.h"
#include "platform/thread.h"

namespace orvane {

class TFrameThread {
 public:
  TFrameThread();
  // Terminates the thread and waits for it when it still runs.
  virtual ~TFrameThread();
  TFrameThread(const TFrameThread&) = delete;
  TFrameThread& operator=(const TFrameThread&) = delete;

  // Starts the run procedure; false when it has been started before.
  bool Resume();
  // Asks the run procedure to end at its next check; wakes the thread when
  // it waits in WaitForWork.
  void Terminate();
  bool Terminated() const { return terminated_.load(); }
  bool Started() const { return started_; }

  // Blocks until the run procedure has returned, handling the calling
  // thread's sent and posted messages meanwhile; then joins. Returns at once
  // when the thread was never started.
  void WaitFor();

 protected:
  // The thread's work; should return soon after Terminated() becomes true.
  // An exception that leaves it ends the thread, never the process: it goes
  // to RunFailed, and the thread then ends as if Run had returned.
  virtual void Run() = 0;
  // Reports an exception that ended Run (`what` describes it). By default a
  // "!!! " line in the gateway's connection log.
  virtual void RunFailed(const std::string& what);
  // For run procedures with a message loop: waits until a message arrives
  // for the thread or Terminate is called (or `timeoutMs` passes, -1 never).
  void WaitForWork(int timeoutMs);

 private:
  std::atomic<bool> terminated_{false};
  bool started_ = false;
  std::shared_ptr<plat::Event> wake_;  // set by Terminate
  std::shared_ptr<plat::Event> done_;  // set when Run has returned
  plat::Thread thread_;
};

}  // namespace orvane
