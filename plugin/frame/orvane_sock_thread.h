// TOrvaneSockThread: the body download worker. It serves RequestQueue with
// an NNTP session of its own and closes that session when idle or told to.
#pragma once

#include <chrono>
#include <memory>

#include "platform/event.h"
#include "platform/types.h"
#include "plugin/frame/frame_thread.h"
#include "plugin/frame/gateway_hooks.h"
#include "plugin/frame/request_queue.h"

namespace orvane {

class TOrvaneSockThread final : public TFrameThread {
 public:
  // An idle NNTP connection is closed at the first timer tick after this.
  static constexpr std::chrono::seconds kIdleLimit{30};

  // Created suspended and prepared: makes its NNTP session (time-out
  // `timeoutMs` for connecting and each wait for data) and resets the abort
  // event. The queue and the events must outlive the worker.
  TOrvaneSockThread(TRequestQueue& queue, std::shared_ptr<plat::Event> sockEvent,
                    std::shared_ptr<plat::Event> timerEvent,
                    std::shared_ptr<plat::Event> abortEvent, plat::WindowHandle mainWindow,
                    int timeoutMs);
  ~TOrvaneSockThread() override;

  // Ends the worker from the user-interface thread: unless it is already
  // terminating, tells it to terminate and aborts (which also wakes it);
  // then waits for it in every case. An idle connection is closed without
  // waiting for the server, which may be gone: exit and suspend must not
  // wait out the time-out.
  void Stop();

  // From any thread (going offline): sets the abort event, so that the
  // worker closes its connection when it next waits, and cancels a running
  // download, which then ends as broken off.
  void Abort();

 protected:
  void Run() override;

 private:
  void ServeNewest();

  TRequestQueue& queue_;
  std::shared_ptr<plat::Event> sockEvent_;
  std::shared_ptr<plat::Event> timerEvent_;
  std::shared_ptr<plat::Event> abortEvent_;
  std::unique_ptr<TSockSession> session_;
  std::chrono::steady_clock::time_point lastActivity_;
};

}  // namespace orvane
