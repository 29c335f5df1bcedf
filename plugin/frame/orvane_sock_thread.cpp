/*
 * Runs the body download worker's loop. It waits on the sock, timer and abort events, serves the
 * newest queued request, closes an idle connection on a timer tick once kIdleLimit has passed, and
 * closes it on abort. Stop and Abort are called from other threads; both set the abort event,
 * which wakes the loop.
 */
#include "plugin/frame/orvane_sock_thread.h"

#include <filesystem>
#include <system_error>

namespace orvane {

TOrvaneSockThread::TOrvaneSockThread(TRequestQueue& queue, std::shared_ptr<plat::Event> sockEvent,
                                     std::shared_ptr<plat::Event> timerEvent,
                                     std::shared_ptr<plat::Event> abortEvent,
                                     plat::WindowHandle mainWindow, int timeoutMs)
    : queue_(queue),
      sockEvent_(std::move(sockEvent)),
      timerEvent_(std::move(timerEvent)),
      abortEvent_(std::move(abortEvent)),
      session_(CreateSockSession(mainWindow, timeoutMs)),
      lastActivity_(std::chrono::steady_clock::now()) {
  // A stale abort from an earlier worker must not close this one's first
  // connection.
  abortEvent_->Reset();
}

TOrvaneSockThread::~TOrvaneSockThread() { Stop(); }

void TOrvaneSockThread::Stop() {
  if (!Terminated()) {
    Terminate();
    session_->Shutdown();
    abortEvent_->Set();
  }
  // Reached also when the worker was already terminating, so the caller always returns after the
  // thread has ended.
  WaitFor();
}

void TOrvaneSockThread::Abort() {
  abortEvent_->Set();
  session_->Cancel();
}

void TOrvaneSockThread::Run() {
  plat::Event* const events[] = {sockEvent_.get(), timerEvent_.get(), abortEvent_.get()};
  while (!Terminated()) {
    // A queued request is served at once, as if its event had fired.
    const int which = queue_.Empty() ? plat::WaitForAny(events, -1) : 0;
    // The cases follow the order of events: 0 sock, 1 timer, 2 abort.
    switch (which) {
      case 0:
        if (!Terminated()) ServeNewest();
        break;
      case 1:
        // Example: the last request ended at t; a tick at t+20s keeps the connection, and a tick
        // at t+31s quits.
        if (session_->Connected() &&
            std::chrono::steady_clock::now() - lastActivity_ > kIdleLimit) {
          session_->Quit();
        }
        break;
      case 2:
        if (session_->Connected()) session_->Quit();
        break;
      default:
        break;
    }
  }
  // However the loop ends, an open connection is closed before the thread finishes.
  if (session_->Connected()) session_->Quit();
}

void TOrvaneSockThread::ServeNewest() {
  lastActivity_ = std::chrono::steady_clock::now();
  auto taken = queue_.TakeNewest();
  if (!taken) return;
  // The error_code form makes a missing or locked file be skipped instead of throwing.
  for (const std::string& file : taken->droppedBodyFiles) {
    std::error_code error;
    std::filesystem::remove(file, error);
  }
  session_->RunRequest(taken->request);
  // Idle time is counted from the end of the request, so a long download is not followed by a quit
  // on the next tick.
  lastActivity_ = std::chrono::steady_clock::now();
}

}  // namespace orvane
