// The portable half of TcpListener: object state, argument checks and the
// bound port. The system calls are the backend's
// (platform/common/socket_calls.h).
#include "platform/tcp_listener.h"

#include "platform/common/socket_calls.h"
#include "platform/common/socket_state.h"
#include "platform/tcp_socket.h"

namespace plat::net {

namespace {

constexpr int kDefaultBacklog = 16;  // for a backlog that is not positive

}  // namespace

TcpListener::TcpListener() : impl_(std::make_unique<Impl>()) {}

TcpListener::~TcpListener() { Close(); }

bool TcpListener::IsOpen() const { return impl_ && impl_->socket != kNoSocket; }

TcpListener::TcpListener(TcpListener&&) noexcept = default;

void TcpListener::Close() {
  if (!impl_) return;
  backend::CloseSocket(impl_->socket);
  impl_->port = 0;
}

TcpListener& TcpListener::operator=(TcpListener&& other) noexcept {
  if (this != &other) {
    Close();
    impl_ = std::move(other.impl_);
  }
  return *this;
}

int TcpListener::Port() const { return IsOpen() ? impl_->port : 0; }

int TcpListener::Listen(const std::string& address, int port, int backlog) {
  if (!impl_) impl_ = std::make_unique<Impl>();
  if (impl_->socket != kNoSocket) return kErrIsConnected;
  if (port < 0 || port > 65535) return kErrInvalid;
  const int err = backend::OpenListener(address.empty() ? "127.0.0.1" : address, port,
                                        backlog > 0 ? backlog : kDefaultBacklog, impl_->socket);
  if (err != 0) return err;
  // For port 0 the system has chosen one; only the socket can tell which.
  const int bound = backend::LocalPort(impl_->socket);
  impl_->port = bound != 0 ? bound : port;
  return 0;
}

int TcpListener::Accept(TcpSocket& out) {
  out.Close();
  if (!IsOpen()) return kErrBadFile;
  if (!out.impl_) out.impl_ = std::make_unique<TcpSocket::Impl>();
  return backend::AcceptSocket(impl_->socket, out.impl_->socket);
}

WaitResult TcpListener::WaitAcceptable(int timeout_ms, const WakeSignal* wake) const {
  if (!IsOpen()) return WaitResult::kError;
  return backend::WaitSocket(impl_->socket, backend::kWaitRead, timeout_ms, wake);
}

}  // namespace plat::net
