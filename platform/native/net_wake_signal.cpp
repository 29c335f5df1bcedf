// Native backend: WakeSignal on an eventfd (Linux) or a pipe.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/eventfd.h>
#endif

#include <cstdint>
#include <new>
#include <system_error>

#include "platform/native/net_internal.h"
#include "platform/wake_signal.h"

namespace plat::net {

// In both variants readiness of read_fd is the state; a failed creation throws std::system_error
// with the call's errno.
WakeSignal::WakeSignal() : impl_(std::make_unique<Impl>()) {
#if defined(__linux__)
  int fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
  impl_->read_fd = impl_->write_fd = fd;
#else
  int fds[2];
  if (::pipe(fds) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
  native::SetNonBlockingCloexec(fds[0]);
  native::SetNonBlockingCloexec(fds[1]);
  impl_->read_fd = fds[0];
  impl_->write_fd = fds[1];
#endif
}

WakeSignal::~WakeSignal() {
  // With an eventfd both fields hold the same descriptor, which is closed once.
  if (impl_->write_fd >= 0 && impl_->write_fd != impl_->read_fd) ::close(impl_->write_fd);
  if (impl_->read_fd >= 0) ::close(impl_->read_fd);
}

void WakeSignal::Set() {
  // The descriptor's readability is the state; a full counter or pipe means
  // it is set already.
#if defined(__linux__)
  uint64_t one = 1;
  ssize_t rc;
  do {
    // Adding 1 to the counter makes the descriptor readable; EAGAIN when the counter is at its
    // limit is ignored.
    rc = ::write(impl_->write_fd, &one, sizeof one);
  } while (rc < 0 && errno == EINTR);
#else
  char c = 1;
  ssize_t rc;
  do {
    rc = ::write(impl_->write_fd, &c, 1);
  } while (rc < 0 && errno == EINTR);
#endif
}

void WakeSignal::Reset() {
#if defined(__linux__)
  uint64_t value;
  ssize_t rc;
  do {
    // One read returns and zeroes the whole counter; on an unset signal it fails with EAGAIN,
    // which leaves it unset.
    rc = ::read(impl_->read_fd, &value, sizeof value);
  } while (rc < 0 && errno == EINTR);
#else
  char buf[64];
  for (;;) {
    ssize_t rc = ::read(impl_->read_fd, buf, sizeof buf);
    // The pipe is drained until read finds it empty (EAGAIN) or closed.
    if (rc > 0) continue;
    if (rc < 0 && errno == EINTR) continue;
    break;
  }
#endif
}

bool WakeSignal::IsSet() const {
  // A zero-time poll only looks, so IsSet leaves the signal set.
  pollfd p{impl_->read_fd, POLLIN, 0};
  int rc;
  do {
    rc = ::poll(&p, 1, 0);
  } while (rc < 0 && errno == EINTR);
  return rc > 0 && (p.revents & POLLIN) != 0;
}

}  // namespace plat::net
