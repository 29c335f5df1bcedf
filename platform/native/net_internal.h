// Native (POSIX) backend of the socket layer: internals shared by its files.
#pragma once

#include <poll.h>

#include "platform/common/socket_state.h"
#include "platform/net.h"
#include "platform/wake_signal.h"

namespace plat::net {

struct WakeSignal::Impl {
  int read_fd = -1;  // polled for POLLIN; eventfd: same as write_fd
  int write_fd = -1;
};

namespace native {

// Winsock number for an errno value / a getaddrinfo result.
int MapErrno(int err);
int MapGaiError(int gai_error, int saved_errno);

// The descriptor behind a socket of this backend.
inline int Fd(SocketHandle socket) { return static_cast<int>(socket); }

// Makes a descriptor non-blocking and close-on-exec.
void SetNonBlockingCloexec(int fd);

// Waits for events on fd (POLLIN / POLLOUT) and on the wake signal.
WaitResult WaitFd(int fd, short events, int timeout_ms, const WakeSignal* wake);

}  // namespace native
}  // namespace plat::net
