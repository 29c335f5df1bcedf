// Wake signal: a flag that ends the waits of the socket layer.
//
// Set() may be called from any thread (and more than once); a wait that was
// given the signal (TcpSocket::WaitReadable, TcpSocket::Connect, Poller::Wait,
// ...) returns within milliseconds once it is set, and returns at once while it
// stays set. Reset() clears it; only the thread that waits should reset it.
// The native backend uses an eventfd (a pipe where that is missing); the Win32
// backend a manual-reset event.
#pragma once

#include <memory>

namespace plat::net {

class WakeSignal {
 public:
  WakeSignal();
  ~WakeSignal();
  WakeSignal(const WakeSignal&) = delete;
  WakeSignal& operator=(const WakeSignal&) = delete;

  void Set();
  void Reset();
  bool IsSet() const;

  struct Impl;  // backend-specific
  Impl& impl() const { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace plat::net
