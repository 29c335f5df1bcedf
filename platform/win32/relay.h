// Relays between the modules of one process.
//
// Each module that links the Win32 backend (the plug-in library, the host
// program, a test) has its own copy of it, so what one module sets - the
// answerer of message boxes, the chooser of pop-up menus - is not seen by
// the others. The module that sets such a thing opens a relay for the
// service: a message-only window, on a thread of its own, whose name is the
// service's name and the process id. Another module hands its request to
// the relays of that service (AskRelay) and takes the first answer. The
// relay's own thread answers, so a request made on any thread is answered
// even while the host's threads wait.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

namespace plat::win32 {

class Relay {
 public:
  // Answers a request (its bytes) on the relay's thread; 0 means "no answer
  // here", so that the asker tries the next relay.
  using Handler = std::function<std::intptr_t(const std::string& request)>;

  // Opens the relay of `service` (also its window class, registered for
  // this module).
  Relay(std::string service, Handler handler);
  ~Relay();
  Relay(const Relay&) = delete;
  Relay& operator=(const Relay&) = delete;

  bool ok() const { return window_ != nullptr; }
  void* window() const { return window_; }

  // Runs the handler; the relay's window calls it for each request.
  std::intptr_t Answer(const std::string& request) const { return handler_(request); }

 private:
  std::string service_;
  Handler handler_;
  std::thread thread_;
  void* window_ = nullptr;  // HWND
  std::uint32_t threadId_ = 0;
};

// Hands `request` to the relays of `service` in this process other than
// `own` (null: none of this module), in turn, and returns the first answer
// that is not 0; 0 when no relay answered.
std::intptr_t AskRelay(std::string_view service, const std::string& request, const Relay* own);

// True when a relay of `service` other than `own` is open in this process.
bool RelayOpen(std::string_view service, const Relay* own);

}  // namespace plat::win32
