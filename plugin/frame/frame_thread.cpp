#include "plugin/frame/frame_thread.h"

#include "platform/message_queue.h"
#include "plugin/frame/gateway_hooks.h"

namespace orvane {

TFrameThread::TFrameThread()
    : wake_(plat::Event::Create(false, false)), done_(plat::Event::Create(true, false)) {}

TFrameThread::~TFrameThread() {
  // A derived class must have waited already (its Run uses its members);
  // this is the safety net for a thread that never ran.
  if (started_) {
    Terminate();
    WaitFor();
  }
}

bool TFrameThread::Resume() {
  if (started_) return false;
  started_ = true;
  return thread_.Start([this] {
    plat::RunGuarded([this] { Run(); }, [this](const std::string& what) { RunFailed(what); });
    done_->Set();
  });
}

void TFrameThread::RunFailed(const std::string& what) {
  AddConnectionLogLine("!!! Thread ended by an error: " + what);
}

void TFrameThread::Terminate() {
  terminated_.store(true);
  wake_->Set();
}

void TFrameThread::WaitFor() {
  if (!started_) return;
  plat::Event* const events[] = {done_.get()};
  while (!done_->Wait(0)) {
    const int which = plat::MsgWaitForEvents(events, -1);
    if (which == 1) plat::ProcessMessages();
  }
  if (thread_.Joinable()) thread_.Join();
}

void TFrameThread::WaitForWork(int timeoutMs) {
  plat::Event* const events[] = {wake_.get()};
  plat::MsgWaitForEvents(events, timeoutMs);
}

}  // namespace orvane
