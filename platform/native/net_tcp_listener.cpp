// Native backend: TcpListener on POSIX sockets.
#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/native/net_internal.h"
#include "platform/tcp_listener.h"
#include "platform/tcp_socket.h"
#include "platform/wake_signal.h"

namespace plat::net {

TcpListener::TcpListener() : impl_(std::make_unique<Impl>()) {}

TcpListener::~TcpListener() { Close(); }

TcpListener::TcpListener(TcpListener&& other) noexcept : impl_(std::move(other.impl_)) {}

TcpListener& TcpListener::operator=(TcpListener&& other) noexcept {
  if (this != &other) {
    Close();
    impl_ = std::move(other.impl_);
  }
  return *this;
}

bool TcpListener::IsOpen() const { return impl_ && impl_->fd >= 0; }

void TcpListener::Close() {
  if (!impl_) return;
  native::CloseSocketFd(impl_->fd);
  impl_->port = 0;
}

int TcpListener::Port() const { return IsOpen() ? impl_->port : 0; }

int TcpListener::Listen(const std::string& address, int port, int backlog) {
  if (!impl_) impl_ = std::make_unique<Impl>();
  if (impl_->fd >= 0) return kErrIsConnected;
  if (port < 0 || port > 65535) return kErrInvalid;
  std::string text = address.empty() ? "127.0.0.1" : address;

  sockaddr_storage ss{};
  socklen_t len = 0;
  auto* v4 = reinterpret_cast<sockaddr_in*>(&ss);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&ss);
  if (::inet_pton(AF_INET, text.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(static_cast<uint16_t>(port));
    len = sizeof(sockaddr_in);
  } else if (::inet_pton(AF_INET6, text.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(static_cast<uint16_t>(port));
    len = sizeof(sockaddr_in6);
  } else {
    return kErrInvalid;
  }

#ifdef SOCK_NONBLOCK
  int fd = ::socket(ss.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
#else
  int fd = ::socket(ss.ss_family, SOCK_STREAM, IPPROTO_TCP);
  if (fd >= 0) native::SetNonBlockingCloexec(fd);
#endif
  if (fd < 0) return native::MapErrno(errno);
  native::CountOpened();
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&ss), len) != 0 ||
      ::listen(fd, backlog > 0 ? backlog : 16) != 0) {
    int err = native::MapErrno(errno);
    native::CloseSocketFd(fd);
    return err;
  }
  sockaddr_storage bound{};
  socklen_t blen = sizeof bound;
  int actual = port;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &blen) == 0) {
    if (bound.ss_family == AF_INET) actual = ntohs(reinterpret_cast<sockaddr_in&>(bound).sin_port);
    if (bound.ss_family == AF_INET6)
      actual = ntohs(reinterpret_cast<sockaddr_in6&>(bound).sin6_port);
  }
  impl_->fd = fd;
  impl_->port = actual;
  return 0;
}

int TcpListener::Accept(TcpSocket& out) {
  out.Close();
  if (!IsOpen()) return kErrBadFile;
  for (;;) {
#ifdef SOCK_NONBLOCK
    int fd = ::accept4(impl_->fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
#else
    int fd = ::accept(impl_->fd, nullptr, nullptr);
    if (fd >= 0) native::SetNonBlockingCloexec(fd);
#endif
    if (fd >= 0) {
      native::CountOpened();
      if (!out.impl_) out.impl_ = std::make_unique<TcpSocket::Impl>();
      out.impl_->fd = fd;
      return 0;
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == ECONNABORTED) return kErrWouldBlock;
    return native::MapErrno(errno);
  }
}

WaitResult TcpListener::WaitAcceptable(int timeout_ms, const WakeSignal* wake) const {
  if (!IsOpen()) return WaitResult::kError;
  return native::WaitFd(impl_->fd, POLLIN, timeout_ms, wake);
}

}  // namespace plat::net
