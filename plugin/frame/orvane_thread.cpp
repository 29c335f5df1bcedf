#include "plugin/frame/orvane_thread.h"

#include "platform/message_queue.h"
#include "plugin/frame/gateway_hooks.h"
#include "plugin/frame/orvaneglobal.h"
#include "plugin/strings/unique_message.h"

namespace orvane {

namespace {
// Safety interval while waiting for the gateway form to go away: the form
// normally goes away through a message, which ends the wait sooner.
constexpr int kReleaseCheckMs = 50;
}  // namespace

TOrvaneThread::TOrvaneThread(plat::WindowHandle hostMainWindow, int pop3Port,
                             std::uint32_t uniqueMessage)
    : hostMainWindow_(hostMainWindow),
      pop3Port_(pop3Port),
      uniqueMessage_(uniqueMessage),
      listening_(plat::Event::Create(true, false)) {}

TOrvaneThread::~TOrvaneThread() {
  Terminate();
  WaitFor();
}

void TOrvaneThread::WaitUntilListening() {
  if (!Started()) return;
  plat::Event* const events[] = {listening_.get()};
  while (!listening_->Wait(0)) {
    if (plat::MsgWaitForEvents(events, -1) == 1) plat::ProcessMessages();
  }
}

void TOrvaneThread::Run() {
  // Windows made on this thread must not belong to the host's main window.
  SetDialogOwnerWindow(0);
  context_.hostMainWindow = hostMainWindow_;
  // Whatever ends the loop, an error included, the form is released here,
  // on the thread that owns its window.
  plat::RunGuarded(
      [this] {
        const plat::WindowHandle form = CreateGatewayForm(context_);
        // Sent, not posted: the listener is open (or its failure shown)
        // before the thread that waits in WaitUntilListening goes on.
        if (form != 0) {
          plat::SendMessage(form, uniqueMessage_, static_cast<plat::WParam>(pop3Port_),
                            unique_message::kStartListener);
        }
        listening_->Set();
        while (!Terminated()) {
          plat::ProcessMessages();
          WaitForWork(-1);
        }
      },
      [this](const std::string& what) { RunFailed(what); });
  listening_->Set();  // also when the form could not be made at all
  ReleaseGatewayForm();
  // The form closes its sockets through its own messages; keep handling
  // them until it is gone.
  while (GatewayFormAlive()) {
    plat::ProcessMessages();
    if (GatewayFormAlive()) WaitForWork(kReleaseCheckMs);
  }
  plat::ProcessMessages();
}

}  // namespace orvane
