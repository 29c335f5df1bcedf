// The portable half of TcpSocket: object state, argument checks, and the
// loops of Connect, SendAll and Receive. The system calls are the backend's
// (platform/common/socket_calls.h).
#include "platform/tcp_socket.h"

#include <algorithm>
#include <vector>

#include "platform/common/resolve.h"
#include "platform/common/socket_calls.h"
#include "platform/common/socket_state.h"
#include "platform/common/wait_limits.h"

namespace plat::net {

namespace {

// The most that one system send or read takes (Winsock counts bytes in an
// int); SendAll goes round again for the rest.
constexpr std::size_t kMaxChunk = std::size_t{1} << 30;

// Reads of up to this many bytes go through a buffer on the stack, so that
// Receive's `out` is not zero-filled to max_bytes before every read (a read
// that finds nothing costs no copy at all); only larger reads go straight
// into `out`.
constexpr std::size_t kStackBytes = 65536;

}  // namespace

TcpSocket::TcpSocket() : impl_(std::make_unique<Impl>()) {}

TcpSocket::~TcpSocket() { Close(); }

TcpSocket::TcpSocket(TcpSocket&&) noexcept = default;

bool TcpSocket::IsOpen() const { return impl_ && impl_->socket != kNoSocket; }

TcpSocket& TcpSocket::operator=(TcpSocket&& other) noexcept {
  if (this != &other) {
    Close();
    impl_ = std::move(other.impl_);
  }
  return *this;
}

void TcpSocket::Close() {
  if (!impl_) return;
  backend::CloseSocket(impl_->socket);
  impl_->rearm_quick_ack = false;
}

void TcpSocket::Abort() {
  if (!impl_) return;
  backend::AbortSocket(impl_->socket);
  impl_->rearm_quick_ack = false;
}

void TcpSocket::ShutdownSend() {
  if (IsOpen()) backend::ShutdownSend(impl_->socket);
}

int TcpSocket::Connect(const std::string& host, int port, int timeout_ms,
                       const WakeSignal* cancel) {
  if (!impl_) impl_ = std::make_unique<Impl>();
  if (impl_->socket != kNoSocket) return kErrIsConnected;
  if (port <= 0 || port > 65535) return kErrAddressNotAvailable;
  const Deadline deadline(timeout_ms);
  if (WakeIsSet(cancel)) return kErrInterrupted;

  std::vector<ResolvedAddress> addresses;
  const int err = Resolve(host, port, deadline, cancel, addresses);
  if (err != 0) return err;

  // Every address in turn while time remains; the last one's error counts.
  SocketHandle& socket = impl_->socket;
  int last = kErrHostNotFound;
  for (const ResolvedAddress& address : addresses) {
    if (WakeIsSet(cancel)) return kErrInterrupted;
    if (deadline.Expired()) return kErrTimedOut;
    last = backend::StartConnect(address, socket);
    if (last == 0) return 0;
    if (last != kErrInProgress) continue;
    // A connect that ends shows as writable, with its outcome to be asked.
    const WaitResult w =
        backend::WaitSocket(socket, backend::kWaitWrite, deadline.RemainingMs(), cancel);
    if (w == WaitResult::kWoken || w == WaitResult::kTimedOut) {
      backend::CloseSocket(socket);
      return w == WaitResult::kWoken ? kErrInterrupted : kErrTimedOut;
    }
    last = backend::ConnectResult(socket);
    if (w == WaitResult::kReady && last == 0) return 0;
    if (last == 0) last = kErrNotConnected;
    backend::CloseSocket(socket);
  }
  return last;
}

int TcpSocket::SendAll(std::string_view data, int timeout_ms, const WakeSignal* cancel,
                       std::size_t* sent) {
  std::size_t total = 0;
  int result = IsOpen() ? 0 : kErrBadFile;
  while (result == 0 && total < data.size()) {
    if (WakeIsSet(cancel)) {
      result = kErrInterrupted;
      break;
    }
    std::size_t n = 0;
    const std::size_t chunk = std::min(data.size() - total, kMaxChunk);
    const int code = backend::SendSome(impl_->socket, data.data() + total, chunk, n);
    if (code == 0) {
      total += n;
    } else if (code != kErrWouldBlock) {
      result = code;
    } else {
      // The send buffer is full: wait for room, up to timeout_ms per stall.
      switch (backend::WaitSocket(impl_->socket, backend::kWaitWrite, timeout_ms, cancel)) {
        case WaitResult::kReady:
          break;
        case WaitResult::kWoken:
          result = kErrInterrupted;
          break;
        case WaitResult::kTimedOut:
          result = kErrTimedOut;
          break;
        case WaitResult::kError:
          result = kErrBadFile;
          break;
      }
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
  const std::size_t want = std::min(max_bytes, kMaxChunk);
  std::size_t got = 0;
  int code;
  if (want <= kStackBytes) {
    char buffer[kStackBytes];
    code = backend::ReceiveSome(impl_->socket, buffer, want, got);
    if (code == 0) out.append(buffer, got);
  } else {
    const std::size_t old = out.size();
    out.resize(old + want);
    code = backend::ReceiveSome(impl_->socket, &out[old], want, got);
    out.resize(old + (code == 0 ? got : 0));
  }
  if (code == 0 && got > 0) {
    // The system left its quick-acknowledgement mode with this read: the
    // next piece of the reply must be acknowledged at once again.
    if (impl_->rearm_quick_ack) backend::SetQuickAck(impl_->socket, true);
    return RecvStatus::kData;
  }
  if (code == 0) return RecvStatus::kClosed;
  if (code == kErrWouldBlock) return RecvStatus::kWouldBlock;
  if (error != nullptr) *error = code;
  return RecvStatus::kError;
}

bool TcpSocket::PeerClosed() const { return IsOpen() && backend::PeerClosed(impl_->socket); }

WaitResult TcpSocket::WaitReadable(int timeout_ms, const WakeSignal* wake) const {
  if (!IsOpen()) return WaitResult::kError;
  return backend::WaitSocket(impl_->socket, backend::kWaitRead, timeout_ms, wake);
}

WaitResult TcpSocket::WaitWritable(int timeout_ms, const WakeSignal* wake) const {
  if (!IsOpen()) return WaitResult::kError;
  return backend::WaitSocket(impl_->socket, backend::kWaitWrite, timeout_ms, wake);
}

void TcpSocket::SetNoDelay(bool on) {
  if (IsOpen()) backend::SetNoDelay(impl_->socket, on);
}

void TcpSocket::SetQuickAck(bool on) {
  if (!IsOpen()) return;
  impl_->rearm_quick_ack = backend::SetQuickAck(impl_->socket, on) && on;
}

int TcpSocket::LocalPort() const { return IsOpen() ? backend::LocalPort(impl_->socket) : 0; }

std::string TcpSocket::PeerAddress() const {
  return IsOpen() ? backend::PeerAddress(impl_->socket) : std::string();
}

int TcpSocket::PeerPort() const { return IsOpen() ? backend::PeerPort(impl_->socket) : 0; }

}  // namespace plat::net
