// Winsock backend: the system calls of TcpListener.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstring>
#include <string>

#include "platform/common/socket_calls.h"
#include "platform/common/socket_count.h"
#include "platform/win32/net_internal.h"

namespace plat::net::backend {

namespace {

// The socket address of a numeric address with the port; 0 when the text is
// not a numeric address.
int NumericAddress(const std::string& text, int port, sockaddr_storage& ss) {
  addrinfo hints = {};  // ai_family AF_UNSPEC (0): IPv4 or IPv6, as the text says
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  hints.ai_flags = AI_NUMERICHOST | AI_PASSIVE;
  addrinfo* list = nullptr;
  if (::getaddrinfo(text.c_str(), std::to_string(port).c_str(), &hints, &list) != 0 ||
      list == nullptr) {
    return 0;
  }
  int len = 0;
  if (list->ai_addrlen <= sizeof(ss)) {
    len = static_cast<int>(list->ai_addrlen);
    std::memcpy(&ss, list->ai_addr, list->ai_addrlen);
  }
  ::freeaddrinfo(list);
  return len;
}

}  // namespace

int OpenListener(const std::string& address, int port, int backlog, SocketHandle& socket) {
  sockaddr_storage ss = {};
  const int len = NumericAddress(address, port, ss);
  if (len == 0) return kErrInvalid;

  const SOCKET s = ::socket(ss.ss_family, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return win32::LastError();
  CountSocketOpened();
  socket = s;
  win32::PrepareSocket(socket);
  // Another listener on the port is refused; a port left in TIME_WAIT is not.
  const BOOL one = TRUE;
  ::setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&one),
               sizeof(one));
  if (::bind(s, reinterpret_cast<const sockaddr*>(&ss), len) != 0 || ::listen(s, backlog) != 0) {
    const int err = win32::LastError();
    CloseSocket(socket);
    return err;
  }
  return 0;
}

int AcceptSocket(SocketHandle listener, SocketHandle& accepted) {
  const SOCKET s = ::accept(static_cast<SOCKET>(listener), nullptr, nullptr);
  if (s == INVALID_SOCKET) {
    const int err = win32::LastError();
    // A connection that was reset before it was taken: as if none waited.
    if (err == WSAEWOULDBLOCK || err == WSAECONNRESET) return kErrWouldBlock;
    return err;
  }
  CountSocketOpened();
  accepted = s;
  win32::PrepareSocket(accepted);
  return 0;
}

}  // namespace plat::net::backend
