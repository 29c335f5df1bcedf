// Native backend: TcpSocket on POSIX sockets and poll().
#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/native/net_internal.h"
#include "platform/native/net_resolve.h"
#include "platform/tcp_socket.h"
#include "platform/wake_signal.h"

#ifndef MSG_NOSIGNAL
#define MSG_NOSIGNAL 0
#endif

namespace plat::net {

using native::Deadline;

namespace {

int OpenStreamSocket(int family) {
#ifdef SOCK_NONBLOCK
  int fd = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
#else
  int fd = ::socket(family, SOCK_STREAM, IPPROTO_TCP);
  if (fd >= 0) native::SetNonBlockingCloexec(fd);
#endif
  if (fd >= 0) native::CountOpened();
  return fd;
}

std::string AddressText(const sockaddr_storage& ss) {
  char buf[INET6_ADDRSTRLEN] = {0};
  if (ss.ss_family == AF_INET) {
    ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(ss).sin_addr, buf, sizeof buf);
  } else if (ss.ss_family == AF_INET6) {
    ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(ss).sin6_addr, buf, sizeof buf);
  }
  return buf;
}

int PortOf(const sockaddr_storage& ss) {
  if (ss.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(ss).sin_port);
  if (ss.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(ss).sin6_port);
  return 0;
}

}  // namespace

TcpSocket::TcpSocket() : impl_(std::make_unique<Impl>()) {}

TcpSocket::~TcpSocket() { Close(); }

TcpSocket::TcpSocket(TcpSocket&& other) noexcept : impl_(std::move(other.impl_)) {}

TcpSocket& TcpSocket::operator=(TcpSocket&& other) noexcept {
  if (this != &other) {
    Close();
    impl_ = std::move(other.impl_);
  }
  return *this;
}

bool TcpSocket::IsOpen() const { return impl_ && impl_->fd >= 0; }

void TcpSocket::Close() {
  if (impl_) native::CloseSocketFd(impl_->fd);
}

void TcpSocket::Abort() {
  if (!IsOpen()) return;
  linger lg{1, 0};
  ::setsockopt(impl_->fd, SOL_SOCKET, SO_LINGER, &lg, sizeof lg);
  native::CloseSocketFd(impl_->fd);
}

void TcpSocket::ShutdownSend() {
  if (IsOpen()) ::shutdown(impl_->fd, SHUT_WR);
}

int TcpSocket::Connect(const std::string& host, int port, int timeout_ms,
                       const WakeSignal* cancel) {
  if (!impl_) impl_ = std::make_unique<Impl>();
  if (impl_->fd >= 0) return kErrIsConnected;
  if (port <= 0 || port > 65535) return kErrAddressNotAvailable;
  Deadline deadline(timeout_ms);
  if (native::WakeIsSet(cancel)) return kErrInterrupted;

  std::vector<native::ResolvedAddress> addresses;
  int err = native::Resolve(host, port, deadline, cancel, addresses);
  if (err != 0) return err;

  int last = kErrHostNotFound;
  for (const auto& a : addresses) {
    if (native::WakeIsSet(cancel)) return kErrInterrupted;
    if (deadline.Expired()) return kErrTimedOut;
    int fd = OpenStreamSocket(a.family);
    if (fd < 0) {
      last = native::MapErrno(errno);
      continue;
    }
    int rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&a.storage), a.length);
    if (rc == 0) {
      impl_->fd = fd;
      return 0;
    }
    if (errno != EINPROGRESS && errno != EINTR) {
      last = native::MapErrno(errno);
      native::CloseSocketFd(fd);
      continue;
    }
    WaitResult w = native::WaitFd(fd, POLLOUT, deadline.RemainingMs(), cancel);
    if (w == WaitResult::kWoken) {
      native::CloseSocketFd(fd);
      return kErrInterrupted;
    }
    if (w == WaitResult::kTimedOut) {
      native::CloseSocketFd(fd);
      return kErrTimedOut;
    }
    int so_error = 0;
    socklen_t len = sizeof so_error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &so_error, &len) != 0) so_error = errno;
    if (w == WaitResult::kReady && so_error == 0) {
      impl_->fd = fd;
      return 0;
    }
    last = so_error != 0 ? native::MapErrno(so_error) : kErrNotConnected;
    native::CloseSocketFd(fd);
  }
  return last;
}

int TcpSocket::SendAll(std::string_view data, int timeout_ms, const WakeSignal* cancel,
                       std::size_t* sent) {
  std::size_t total = 0;
  int result = 0;
  if (!IsOpen()) {
    result = kErrBadFile;
  } else {
    while (total < data.size()) {
      if (native::WakeIsSet(cancel)) {
        result = kErrInterrupted;
        break;
      }
      ssize_t rc =
          ::send(impl_->fd, data.data() + total, data.size() - total, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (rc > 0) {
        total += static_cast<std::size_t>(rc);
        continue;
      }
      if (rc < 0 && errno == EINTR) continue;
      if (rc < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        WaitResult w = native::WaitFd(impl_->fd, POLLOUT, timeout_ms, cancel);
        if (w == WaitResult::kWoken) {
          result = kErrInterrupted;
          break;
        }
        if (w == WaitResult::kTimedOut) {
          result = kErrTimedOut;
          break;
        }
        if (w == WaitResult::kError) {
          result = kErrBadFile;
          break;
        }
        continue;
      }
      result = rc < 0 ? native::MapErrno(errno) : kErrConnectionReset;
      break;
    }
  }
  if (sent != nullptr) *sent = total;
  return result;
}

TcpSocket::RecvStatus TcpSocket::Receive(std::string& out, std::size_t max_bytes, int* error) {
  if (error != nullptr) *error = 0;
  if (!IsOpen()) {
    if (error != nullptr) *error = kErrBadFile;
    return RecvStatus::kError;
  }
  if (max_bytes == 0) return RecvStatus::kWouldBlock;
  // Reads of up to 64 KB go through a buffer on the stack, so that `out` is
  // not zero-filled to max_bytes before every recv (a read that finds nothing
  // costs no copy at all); only larger reads go straight into `out`.
  constexpr std::size_t kStackBytes = 65536;
  ssize_t rc;
  int saved;
  if (max_bytes <= kStackBytes) {
    char buffer[kStackBytes];
    do {
      rc = ::recv(impl_->fd, buffer, max_bytes, MSG_DONTWAIT);
    } while (rc < 0 && errno == EINTR);
    saved = errno;
    if (rc > 0) out.append(buffer, static_cast<std::size_t>(rc));
  } else {
    std::size_t old = out.size();
    out.resize(old + max_bytes);
    do {
      rc = ::recv(impl_->fd, &out[old], max_bytes, MSG_DONTWAIT);
    } while (rc < 0 && errno == EINTR);
    saved = errno;
    out.resize(old + (rc > 0 ? static_cast<std::size_t>(rc) : 0));
  }
  if (rc > 0) return RecvStatus::kData;
  if (rc == 0) return RecvStatus::kClosed;
  if (saved == EAGAIN || saved == EWOULDBLOCK) return RecvStatus::kWouldBlock;
  if (error != nullptr) *error = native::MapErrno(saved);
  return RecvStatus::kError;
}

bool TcpSocket::PeerClosed() const {
  if (!IsOpen()) return false;
  pollfd p{impl_->fd, POLLIN, 0};
  int rc;
  do {
    rc = ::poll(&p, 1, 0);
  } while (rc < 0 && errno == EINTR);
  if (rc <= 0 || (p.revents & (POLLIN | POLLHUP | POLLERR)) == 0) return false;
  char c;
  ssize_t n;
  do {
    n = ::recv(impl_->fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
  } while (n < 0 && errno == EINTR);
  if (n == 0) return true;
  if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return true;
  return false;
}

WaitResult TcpSocket::WaitReadable(int timeout_ms, const WakeSignal* wake) const {
  if (!IsOpen()) return WaitResult::kError;
  return native::WaitFd(impl_->fd, POLLIN, timeout_ms, wake);
}

WaitResult TcpSocket::WaitWritable(int timeout_ms, const WakeSignal* wake) const {
  if (!IsOpen()) return WaitResult::kError;
  return native::WaitFd(impl_->fd, POLLOUT, timeout_ms, wake);
}

void TcpSocket::SetNoDelay(bool on) {
  if (!IsOpen()) return;
  int v = on ? 1 : 0;
  ::setsockopt(impl_->fd, IPPROTO_TCP, TCP_NODELAY, &v, sizeof v);
}

int TcpSocket::LocalPort() const {
  if (!IsOpen()) return 0;
  sockaddr_storage ss{};
  socklen_t len = sizeof ss;
  if (::getsockname(impl_->fd, reinterpret_cast<sockaddr*>(&ss), &len) != 0) return 0;
  return PortOf(ss);
}

std::string TcpSocket::PeerAddress() const {
  if (!IsOpen()) return "";
  sockaddr_storage ss{};
  socklen_t len = sizeof ss;
  if (::getpeername(impl_->fd, reinterpret_cast<sockaddr*>(&ss), &len) != 0) return "";
  return AddressText(ss);
}

int TcpSocket::PeerPort() const {
  if (!IsOpen()) return 0;
  sockaddr_storage ss{};
  socklen_t len = sizeof ss;
  if (::getpeername(impl_->fd, reinterpret_cast<sockaddr*>(&ss), &len) != 0) return 0;
  return PortOf(ss);
}

}  // namespace plat::net
