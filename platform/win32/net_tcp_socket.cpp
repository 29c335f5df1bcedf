// Winsock backend: TcpSocket, and name lookup with time-out and cancel.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/tcp_socket.h"
#include "platform/wake_signal.h"
#include "platform/win32/net_internal.h"

namespace plat::net {

using win32::Deadline;
using win32::kNoSocket;

namespace {

struct ResolvedAddress {
  sockaddr_storage storage;
  int length;
  int family;
};

// getaddrinfo reports Winsock numbers (WSAHOST_NOT_FOUND ...) already.
int Lookup(const std::string& host, int port, int flags, std::vector<ResolvedAddress>& out) {
  addrinfo hints = {};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  hints.ai_flags = flags;
  const std::string service = std::to_string(port);
  addrinfo* list = nullptr;
  const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &list);
  if (rc != 0) return rc == EAI_NONAME ? kErrHostNotFound : rc;
  out.clear();
  for (addrinfo* ai = list; ai != nullptr; ai = ai->ai_next) {
    if (ai->ai_addrlen > sizeof(sockaddr_storage)) continue;
    if (ai->ai_family != AF_INET && ai->ai_family != AF_INET6) continue;
    ResolvedAddress a = {};
    std::memcpy(&a.storage, ai->ai_addr, ai->ai_addrlen);
    a.length = static_cast<int>(ai->ai_addrlen);
    a.family = ai->ai_family;
    out.push_back(a);
  }
  ::freeaddrinfo(list);
  return out.empty() ? kErrNoData : 0;
}

// What a lookup thread and its caller share. The thread may outlive the
// caller (time-out, cancel); it then finishes into this state and frees it.
struct LookupState {
  win32::WinsockUse winsock;
  std::mutex mutex;
  int error = 0;
  std::vector<ResolvedAddress> addresses;
  WakeSignal done;
};

// Addresses of host (name or numeric address) with the port, within the
// deadline; 0 or a Winsock error.
int Resolve(const std::string& host, int port, const Deadline& deadline, const WakeSignal* cancel,
            std::vector<ResolvedAddress>& out) {
  out.clear();
  if (host.empty()) return kErrHostNotFound;
  if (Lookup(host, port, AI_NUMERICHOST, out) == 0) return 0;
  if (win32::WakeIsSet(cancel)) return kErrInterrupted;
  std::shared_ptr<LookupState> state;
  try {
    state = std::make_shared<LookupState>();
    std::thread([state, host, port] {
      std::vector<ResolvedAddress> found;
      const int err = Lookup(host, port, 0, found);
      {
        std::lock_guard<std::mutex> lock(state->mutex);
        state->error = err;
        state->addresses = std::move(found);
      }
      state->done.Set();
    }).detach();
  } catch (const std::system_error&) {
    return Lookup(host, port, 0, out);  // no thread to be had: look up here
  }
  HANDLE handles[2] = {state->done.impl().event,
                       cancel != nullptr ? cancel->impl().event : nullptr};
  const int left = deadline.RemainingMs();
  const DWORD r = ::WaitForMultipleObjects(cancel != nullptr ? 2 : 1, handles, FALSE,
                                           left < 0 ? INFINITE : static_cast<DWORD>(left));
  if (r == WAIT_OBJECT_0 + 1) return kErrInterrupted;
  if (r == WAIT_TIMEOUT) return kErrTimedOut;
  if (r != WAIT_OBJECT_0) return kErrInvalid;
  std::lock_guard<std::mutex> lock(state->mutex);
  out = std::move(state->addresses);
  return state->error;
}

std::uintptr_t OpenStreamSocket(int family) {
  const SOCKET s = ::socket(family, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return kNoSocket;
  win32::CountOpened();
  win32::PrepareSocket(s);
  return s;
}

std::string AddressText(const sockaddr_storage& ss, int length) {
  char host[NI_MAXHOST] = {};
  if (::getnameinfo(reinterpret_cast<const sockaddr*>(&ss), length, host, sizeof(host), nullptr, 0,
                    NI_NUMERICHOST) != 0) {
    return "";
  }
  return host;
}

int PortOf(const sockaddr_storage& ss) {
  if (ss.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(ss).sin_port);
  if (ss.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(ss).sin6_port);
  return 0;
}

SOCKET S(const TcpSocket::Impl& impl) { return static_cast<SOCKET>(impl.socket); }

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

bool TcpSocket::IsOpen() const { return impl_ && impl_->socket != kNoSocket; }

void TcpSocket::Close() {
  if (impl_) win32::CloseSocket(impl_->socket);
}

void TcpSocket::Abort() {
  if (!IsOpen()) return;
  linger lg = {1, 0};
  ::setsockopt(S(*impl_), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&lg), sizeof(lg));
  win32::CloseSocket(impl_->socket);
}

void TcpSocket::ShutdownSend() {
  if (IsOpen()) ::shutdown(S(*impl_), SD_SEND);
}

int TcpSocket::Connect(const std::string& host, int port, int timeout_ms,
                       const WakeSignal* cancel) {
  if (!impl_) impl_ = std::make_unique<Impl>();
  if (impl_->socket != kNoSocket) return kErrIsConnected;
  if (port <= 0 || port > 65535) return kErrAddressNotAvailable;
  Deadline deadline(timeout_ms);
  if (win32::WakeIsSet(cancel)) return kErrInterrupted;

  std::vector<ResolvedAddress> addresses;
  const int err = Resolve(host, port, deadline, cancel, addresses);
  if (err != 0) return err;

  int last = kErrHostNotFound;
  for (const ResolvedAddress& a : addresses) {
    if (win32::WakeIsSet(cancel)) return kErrInterrupted;
    if (deadline.Expired()) return kErrTimedOut;
    std::uintptr_t s = OpenStreamSocket(a.family);
    if (s == kNoSocket) {
      last = win32::LastError();
      continue;
    }
    if (::connect(static_cast<SOCKET>(s), reinterpret_cast<const sockaddr*>(&a.storage),
                  a.length) == 0) {
      impl_->socket = s;
      return 0;
    }
    const int code = win32::LastError();
    if (code != WSAEWOULDBLOCK && code != WSAEINPROGRESS) {
      last = code;
      win32::CloseSocket(s);
      continue;
    }
    // A connect that ends shows as writable (success) or as failed.
    const WaitResult w = win32::WaitSocket(s, win32::kWantWrite, deadline.RemainingMs(), cancel);
    if (w == WaitResult::kWoken || w == WaitResult::kTimedOut) {
      win32::CloseSocket(s);
      return w == WaitResult::kWoken ? kErrInterrupted : kErrTimedOut;
    }
    int so_error = 0;
    int len = sizeof(so_error);
    if (::getsockopt(static_cast<SOCKET>(s), SOL_SOCKET, SO_ERROR,
                     reinterpret_cast<char*>(&so_error), &len) != 0) {
      so_error = win32::LastError();
    }
    if (w == WaitResult::kReady && so_error == 0 &&
        (win32::SocketState(s, win32::kWantWrite) & win32::kFailedState) == 0) {
      impl_->socket = s;
      return 0;
    }
    last = so_error != 0 ? so_error : kErrNotConnected;
    win32::CloseSocket(s);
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
      if (win32::WakeIsSet(cancel)) {
        result = kErrInterrupted;
        break;
      }
      const std::size_t chunk = std::min<std::size_t>(data.size() - total, 1 << 30);
      const int rc = ::send(S(*impl_), data.data() + total, static_cast<int>(chunk), 0);
      if (rc > 0) {
        total += static_cast<std::size_t>(rc);
        continue;
      }
      const int code = rc == 0 ? kErrConnectionReset : win32::LastError();
      if (code == WSAEWOULDBLOCK) {
        const WaitResult w =
            win32::WaitSocket(impl_->socket, win32::kWantWrite, timeout_ms, cancel);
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
      // The system reports a peer that has gone as reset or as aborted.
      result = code == kErrConnectionAborted ? kErrConnectionReset : code;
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
  const int want = static_cast<int>(std::min<std::size_t>(max_bytes, 1 << 30));
  int rc;
  int code;
  if (max_bytes <= kStackBytes) {
    char buffer[kStackBytes];
    rc = ::recv(S(*impl_), buffer, want, 0);
    code = rc < 0 ? win32::LastError() : 0;
    if (rc > 0) out.append(buffer, static_cast<std::size_t>(rc));
  } else {
    const std::size_t old = out.size();
    out.resize(old + want);
    rc = ::recv(S(*impl_), &out[old], want, 0);
    code = rc < 0 ? win32::LastError() : 0;
    out.resize(old + (rc > 0 ? static_cast<std::size_t>(rc) : 0));
  }
  if (rc > 0) return RecvStatus::kData;
  if (rc == 0) return RecvStatus::kClosed;
  if (code == WSAEWOULDBLOCK) return RecvStatus::kWouldBlock;
  if (error != nullptr) *error = code;
  return RecvStatus::kError;
}

bool TcpSocket::PeerClosed() const {
  if (!IsOpen()) return false;
  if ((win32::SocketState(impl_->socket, win32::kWantRead) & win32::kWantRead) == 0) return false;
  char c;
  const int n = ::recv(S(*impl_), &c, 1, MSG_PEEK);
  if (n == 0) return true;
  return n < 0 && win32::LastError() != WSAEWOULDBLOCK;
}

WaitResult TcpSocket::WaitReadable(int timeout_ms, const WakeSignal* wake) const {
  if (!IsOpen()) return WaitResult::kError;
  return win32::WaitSocket(impl_->socket, win32::kWantRead, timeout_ms, wake);
}

WaitResult TcpSocket::WaitWritable(int timeout_ms, const WakeSignal* wake) const {
  if (!IsOpen()) return WaitResult::kError;
  return win32::WaitSocket(impl_->socket, win32::kWantWrite, timeout_ms, wake);
}

void TcpSocket::SetNoDelay(bool on) {
  if (!IsOpen()) return;
  const BOOL v = on ? TRUE : FALSE;
  ::setsockopt(S(*impl_), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&v), sizeof(v));
}

int TcpSocket::LocalPort() const {
  if (!IsOpen()) return 0;
  sockaddr_storage ss = {};
  int len = sizeof(ss);
  if (::getsockname(S(*impl_), reinterpret_cast<sockaddr*>(&ss), &len) != 0) return 0;
  return PortOf(ss);
}

std::string TcpSocket::PeerAddress() const {
  if (!IsOpen()) return "";
  sockaddr_storage ss = {};
  int len = sizeof(ss);
  if (::getpeername(S(*impl_), reinterpret_cast<sockaddr*>(&ss), &len) != 0) return "";
  return AddressText(ss, len);
}

int TcpSocket::PeerPort() const {
  if (!IsOpen()) return 0;
  sockaddr_storage ss = {};
  int len = sizeof(ss);
  if (::getpeername(S(*impl_), reinterpret_cast<sockaddr*>(&ss), &len) != 0) return 0;
  return PortOf(ss);
}

}  // namespace plat::net
