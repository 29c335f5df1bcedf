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
    : hostMainWindow_(hostMainWindow), pop3Port_(pop3Port), uniqueMessage_(uniqueMessage) {}

TOrvaneThread::~TOrvaneThread() {
  Terminate();
  WaitFor();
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
        if (form != 0) {
          plat::PostMessage(form, uniqueMessage_, static_cast<plat::WParam>(pop3Port_),
                            unique_message::kStartListener);
        }
        while (!Terminated()) {
          plat::ProcessMessages();
          WaitForWork(-1);
        }
      },
      [this](const std::string& what) { RunFailed(what); });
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
