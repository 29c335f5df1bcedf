// TOrvaneThread: the gateway thread. It owns the POP3 gateway form and runs
// a message loop of its own, so that every POP3 connection and the NNTP
// sessions of a poll are served on this thread.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "platform/event.h"
#include "platform/types.h"
#include "plugin/frame/frame_thread.h"
#include "plugin/frame/gateway_hooks.h"

namespace orvane {

class TOrvaneThread final : public TFrameThread {
 public:
  // Created suspended; `hostMainWindow` is the host's main window,
  // `pop3Port` the port the gateway listens on, `uniqueMessage` the number
  // of "OrvaneUniqueMessage".
  TOrvaneThread(plat::WindowHandle hostMainWindow, int pop3Port, std::uint32_t uniqueMessage);
  ~TOrvaneThread() override;

  plat::WindowHandle HostMainWindow() const { return hostMainWindow_; }

  // What the gateway form gets; set before the thread is resumed.
  void SetGatewayContext(TGatewayContext context) { context_ = std::move(context); }

  // From the thread that resumed this one (after Resume succeeded): blocks, handling that thread's
  // messages meanwhile (the gateway may show a message box owned by a window
  // of it), until the gateway form has opened its listener or reported why it
  // could not, or the thread has ended. A client that connects after this
  // returns is not refused for a listener still on its way.
  void WaitUntilListening();

 protected:
  void Run() override;

 private:
  const plat::WindowHandle hostMainWindow_;
  const int pop3Port_;
  const std::uint32_t uniqueMessage_;
  TGatewayContext context_;
  std::shared_ptr<plat::Event> listening_;  // set once the listener has been tried
};

}  // namespace orvane
