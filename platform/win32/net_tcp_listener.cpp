// Winsock backend: TcpListener.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstring>
#include <string>

#include "platform/tcp_listener.h"
#include "platform/tcp_socket.h"
#include "platform/wake_signal.h"
#include "platform/win32/net_internal.h"

namespace plat::net {

using win32::kNoSocket;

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

bool TcpListener::IsOpen() const { return impl_ && impl_->socket != kNoSocket; }

void TcpListener::Close() {
  if (!impl_) return;
  win32::CloseSocket(impl_->socket);
  impl_->port = 0;
}

int TcpListener::Port() const { return IsOpen() ? impl_->port : 0; }

int TcpListener::Listen(const std::string& address, int port, int backlog) {
  if (!impl_) impl_ = std::make_unique<Impl>();
  if (impl_->socket != kNoSocket) return kErrIsConnected;
  if (port < 0 || port > 65535) return kErrInvalid;
  const std::string text = address.empty() ? "127.0.0.1" : address;

  // Numeric addresses only.
  addrinfo hints = {};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  hints.ai_flags = AI_NUMERICHOST | AI_PASSIVE;
  addrinfo* list = nullptr;
  const std::string service = std::to_string(port);
  if (::getaddrinfo(text.c_str(), service.c_str(), &hints, &list) != 0 || list == nullptr) {
    return kErrInvalid;
  }
  sockaddr_storage ss = {};
  const int len = static_cast<int>(list->ai_addrlen);
  std::memcpy(&ss, list->ai_addr, list->ai_addrlen);
  ::freeaddrinfo(list);

  const SOCKET s = ::socket(ss.ss_family, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return win32::LastError();
  std::uintptr_t socket = s;
  win32::CountOpened();
  win32::PrepareSocket(socket);
  // Another listener on the port is refused; a port left in TIME_WAIT is not.
  const BOOL one = TRUE;
  ::setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&one),
               sizeof(one));
  if (::bind(s, reinterpret_cast<const sockaddr*>(&ss), len) != 0 ||
      ::listen(s, backlog > 0 ? backlog : 16) != 0) {
    const int err = win32::LastError();
    win32::CloseSocket(socket);
    return err;
  }
  sockaddr_storage bound = {};
  int blen = sizeof(bound);
  int actual = port;
  if (::getsockname(s, reinterpret_cast<sockaddr*>(&bound), &blen) == 0) {
    if (bound.ss_family == AF_INET) actual = ntohs(reinterpret_cast<sockaddr_in&>(bound).sin_port);
    if (bound.ss_family == AF_INET6) {
      actual = ntohs(reinterpret_cast<sockaddr_in6&>(bound).sin6_port);
    }
  }
  impl_->socket = socket;
  impl_->port = actual;
  return 0;
}

int TcpListener::Accept(TcpSocket& out) {
  out.Close();
  if (!IsOpen()) return kErrBadFile;
  const SOCKET s = ::accept(static_cast<SOCKET>(impl_->socket), nullptr, nullptr);
  if (s == INVALID_SOCKET) {
    const int err = win32::LastError();
    // A connection that was reset before it was taken: as if none waited.
    if (err == WSAEWOULDBLOCK || err == WSAECONNRESET) return kErrWouldBlock;
    return err;
  }
  win32::CountOpened();
  win32::PrepareSocket(s);
  if (!out.impl_) out.impl_ = std::make_unique<TcpSocket::Impl>();
  out.impl_->socket = s;
  return 0;
}

WaitResult TcpListener::WaitAcceptable(int timeout_ms, const WakeSignal* wake) const {
  if (!IsOpen()) return WaitResult::kError;
  return win32::WaitSocket(impl_->socket, win32::kWantRead, timeout_ms, wake);
}

}  // namespace plat::net
