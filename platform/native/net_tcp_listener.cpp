// Native backend: the system calls of TcpListener on POSIX sockets.
#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <string>

#include "platform/common/socket_calls.h"
#include "platform/common/socket_count.h"
#include "platform/native/net_internal.h"

namespace plat::net::backend {

namespace {

// The socket address of a numeric IPv4 or IPv6 address with the port; 0 when
// the text is neither.
socklen_t NumericAddress(const std::string& text, int port, sockaddr_storage& ss) {
  auto* v4 = reinterpret_cast<sockaddr_in*>(&ss);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&ss);
  if (::inet_pton(AF_INET, text.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(static_cast<uint16_t>(port));
    return sizeof(sockaddr_in);
  }
  if (::inet_pton(AF_INET6, text.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(static_cast<uint16_t>(port));
    return sizeof(sockaddr_in6);
  }
  return 0;
}

}  // namespace

int OpenListener(const std::string& address, int port, int backlog, SocketHandle& socket) {
  sockaddr_storage ss{};
  const socklen_t len = NumericAddress(address, port, ss);
  if (len == 0) return kErrInvalid;

#ifdef SOCK_NONBLOCK
  int fd = ::socket(ss.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
#else
  int fd = ::socket(ss.ss_family, SOCK_STREAM, IPPROTO_TCP);
  if (fd >= 0) native::SetNonBlockingCloexec(fd);
#endif
  if (fd < 0) return native::MapErrno(errno);
  CountSocketOpened();
  socket = fd;
  // SO_REUSEADDR lets a port in TIME_WAIT be bound again; on Linux it still
  // refuses a port that another socket listens on.
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&ss), len) != 0 || ::listen(fd, backlog) != 0) {
    const int err = native::MapErrno(errno);
    CloseSocket(socket);
    return err;
  }
  return 0;
}

int AcceptSocket(SocketHandle listener, SocketHandle& accepted) {
  for (;;) {
#ifdef SOCK_NONBLOCK
    int fd = ::accept4(native::Fd(listener), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
#else
    int fd = ::accept(native::Fd(listener), nullptr, nullptr);
    if (fd >= 0) native::SetNonBlockingCloexec(fd);
#endif
    if (fd >= 0) {
      CountSocketOpened();
      accepted = fd;
      return 0;
    }
    if (errno == EINTR) continue;
    // A connection that was dropped before it was taken: as if none waited.
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == ECONNABORTED) return kErrWouldBlock;
    return native::MapErrno(errno);
  }
}

}  // namespace plat::net::backend
