// Native (POSIX) backend of the socket layer: shared internals.
#pragma once

#include <poll.h>

#include <atomic>
#include <chrono>
#include <string>

#include "platform/net.h"
#include "platform/tcp_listener.h"
#include "platform/tcp_socket.h"
#include "platform/wake_signal.h"

namespace plat::net {

struct WakeSignal::Impl {
  int read_fd = -1;  // polled for POLLIN; eventfd: same as write_fd
  int write_fd = -1;
};

struct TcpSocket::Impl {
  int fd = -1;
};

struct TcpListener::Impl {
  int fd = -1;
  int port = 0;
};

namespace native {

// Winsock number for an errno value / a getaddrinfo result.
int MapErrno(int err);
int MapGaiError(int gai_error, int saved_errno);

// Live socket count.
void CountOpened();
void CountClosed();

// Closes a socket descriptor and counts it.
void CloseSocketFd(int& fd);

// Makes a descriptor non-blocking and close-on-exec.
void SetNonBlockingCloexec(int fd);

// A point in time by which a wait must end (or none).
class Deadline {
 public:
  explicit Deadline(int timeout_ms)
      : unlimited_(timeout_ms < 0),
        end_(std::chrono::steady_clock::now() +
             std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms)) {}
  bool unlimited() const { return unlimited_; }
  // Milliseconds left, rounded up; -1 when unlimited; 0 when expired.
  int RemainingMs() const;
  bool Expired() const { return !unlimited_ && std::chrono::steady_clock::now() >= end_; }

 private:
  bool unlimited_;
  std::chrono::steady_clock::time_point end_;
};

// Waits for events on fd (POLLIN / POLLOUT) and on the wake signal.
WaitResult WaitFd(int fd, short events, int timeout_ms, const WakeSignal* wake);

// True while the wake signal is set (nullptr: false).
bool WakeIsSet(const WakeSignal* wake);

}  // namespace native
}  // namespace plat::net
