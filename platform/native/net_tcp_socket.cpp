// Native backend: the system calls of TcpSocket on POSIX sockets and poll().
#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/common/socket_calls.h"
#include "platform/common/socket_count.h"
#include "platform/native/net_internal.h"

#ifndef MSG_NOSIGNAL
// Where MSG_NOSIGNAL is missing it becomes 0, so ORing it into the flags of send changes nothing.
#define MSG_NOSIGNAL 0
#endif

namespace plat::net::backend {

using native::Fd;
using native::MapErrno;

namespace {

// Returns the descriptor, or -1 with errno set; only a created socket is counted as opened.
int OpenStreamSocket(int family) {
#ifdef SOCK_NONBLOCK
  int fd = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
#else
  int fd = ::socket(family, SOCK_STREAM, IPPROTO_TCP);
  if (fd >= 0) native::SetNonBlockingCloexec(fd);
#endif
  if (fd >= 0) CountSocketOpened();
  return fd;
}

// Ports are stored in network order; families other than IPv4 and IPv6 give 0.
int PortOf(const sockaddr_storage& ss) {
  if (ss.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(ss).sin_port);
  if (ss.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(ss).sin6_port);
  return 0;
}

// The peer's address; false when the system cannot tell.
bool PeerOf(SocketHandle socket, sockaddr_storage& ss) {
  socklen_t len = sizeof ss;
  return ::getpeername(Fd(socket), reinterpret_cast<sockaddr*>(&ss), &len) == 0;
}

}  // namespace

// Closing kNoSocket does nothing, so a socket closed twice is counted as closed once.
void CloseSocket(SocketHandle& socket) {
  if (socket == kNoSocket) return;
  ::close(Fd(socket));  // the descriptor is gone even when close reports EINTR
  socket = kNoSocket;
  CountSocketClosed();
}

void AbortSocket(SocketHandle& socket) {
  if (socket == kNoSocket) return;
  // Lingering on with a zero time makes close reset the connection and drop unsent data instead of
  // closing normally.
  linger lg{1, 0};
  ::setsockopt(Fd(socket), SOL_SOCKET, SO_LINGER, &lg, sizeof lg);
  CloseSocket(socket);
}

// Only the sending side ends: the peer reads end of stream while this socket can still receive.
void ShutdownSend(SocketHandle socket) { ::shutdown(Fd(socket), SHUT_WR); }

void SetNoDelay(SocketHandle socket, bool on) {
  int v = on ? 1 : 0;
  ::setsockopt(Fd(socket), IPPROTO_TCP, TCP_NODELAY, &v, sizeof v);
}

// False when the system has no TCP_QUICKACK or setsockopt fails.
bool SetQuickAck(SocketHandle socket, bool on) {
#ifdef TCP_QUICKACK
  // Linux: the option switches the quick-acknowledgement mode on or off; the
  // stack leaves the mode again by itself (when it sees an exchange of
  // requests and replies), so a caller that wants it repeats the request.
  int v = on ? 1 : 0;
  return ::setsockopt(Fd(socket), IPPROTO_TCP, TCP_QUICKACK, &v, sizeof v) == 0;
#else
  (void)socket;
  (void)on;
  return false;
#endif
}

int StartConnect(const ResolvedAddress& address, SocketHandle& socket) {
  sockaddr_storage ss{};
  // address.length bytes are copied into the storage, so it must not exceed sizeof ss.
  std::memcpy(&ss, address.bytes, address.length);
  const int fd = OpenStreamSocket(address.family);
  if (fd < 0) return MapErrno(errno);
  // The socket is stored before connect, so on kErrInProgress the caller holds it; any other
  // failure closes it again.
  socket = fd;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&ss),
                static_cast<socklen_t>(address.length)) == 0) {
    return 0;
  }
  // An interrupted connect goes on in the background, as a non-blocking one.
  if (errno == EINPROGRESS || errno == EINTR) return kErrInProgress;
  const int err = MapErrno(errno);
  CloseSocket(socket);
  return err;
}

// After a non-blocking connect becomes writable, SO_ERROR holds its result: 0 for connected, else
// the mapped error.
int ConnectResult(SocketHandle socket) {
  int so_error = 0;
  socklen_t len = sizeof so_error;
  if (::getsockopt(Fd(socket), SOL_SOCKET, SO_ERROR, &so_error, &len) != 0) so_error = errno;
  return so_error != 0 ? MapErrno(so_error) : 0;
}

int SendSome(SocketHandle socket, const char* data, std::size_t size, std::size_t& sent) {
  sent = 0;
  ssize_t rc;
  do {
    // MSG_NOSIGNAL keeps a write to a dropped connection from raising SIGPIPE, so it fails with
    // EPIPE instead.
    rc = ::send(Fd(socket), data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
  } while (rc < 0 && errno == EINTR);
  if (rc > 0) {
    sent = static_cast<std::size_t>(rc);
    return 0;
  }
  if (rc == 0) return kErrConnectionReset;
  return MapErrno(errno);  // EAGAIN: kErrWouldBlock; EPIPE: kErrConnectionReset
}

int ReceiveSome(SocketHandle socket, char* buffer, std::size_t size, std::size_t& received) {
  received = 0;
  ssize_t rc;
  do {
    rc = ::recv(Fd(socket), buffer, size, MSG_DONTWAIT);
  } while (rc < 0 && errno == EINTR);
  if (rc < 0) return MapErrno(errno);  // EAGAIN: kErrWouldBlock
  // For a non-empty buffer, 0 bytes with result 0 means the peer has closed its sending side.
  received = static_cast<std::size_t>(rc);
  return 0;
}

// A zero-time poll comes first, so no receive is tried on a socket with nothing pending; then one
// byte is peeked without being consumed.
bool PeerClosed(SocketHandle socket) {
  pollfd p{Fd(socket), POLLIN, 0};
  int rc;
  do {
    rc = ::poll(&p, 1, 0);
  } while (rc < 0 && errno == EINTR);
  if (rc <= 0 || (p.revents & (POLLIN | POLLHUP | POLLERR)) == 0) return false;
  char c;
  ssize_t n;
  do {
    n = ::recv(Fd(socket), &c, 1, MSG_PEEK | MSG_DONTWAIT);
  } while (n < 0 && errno == EINTR);
  // recv returning 0 is an orderly close; an error other than would-block also counts as closed,
  // while pending data means open.
  if (n == 0) return true;
  return n < 0 && errno != EAGAIN && errno != EWOULDBLOCK;
}

WaitResult WaitSocket(SocketHandle socket, unsigned want, int timeout_ms, const WakeSignal* wake) {
  short events = 0;
  if (want & kWaitRead) events |= POLLIN;
  if (want & kWaitWrite) events |= POLLOUT;
  return native::WaitFd(Fd(socket), events, timeout_ms, wake);
}

int LocalPort(SocketHandle socket) {
  sockaddr_storage ss{};
  socklen_t len = sizeof ss;
  // 0 when getsockname fails.
  if (::getsockname(Fd(socket), reinterpret_cast<sockaddr*>(&ss), &len) != 0) return 0;
  return PortOf(ss);
}

std::string PeerAddress(SocketHandle socket) {
  sockaddr_storage ss{};
  if (!PeerOf(socket, ss)) return "";
  // The buffer starts zeroed, so a family other than IPv4 or IPv6 yields an empty string.
  char buf[INET6_ADDRSTRLEN] = {0};
  if (ss.ss_family == AF_INET) {
    ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(ss).sin_addr, buf, sizeof buf);
  } else if (ss.ss_family == AF_INET6) {
    ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6&>(ss).sin6_addr, buf, sizeof buf);
  }
  return buf;
}

int PeerPort(SocketHandle socket) {
  sockaddr_storage ss{};
  return PeerOf(socket, ss) ? PortOf(ss) : 0;
}

}  // namespace plat::net::backend
