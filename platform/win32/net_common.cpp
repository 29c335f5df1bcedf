// Winsock backend: start-up, socket preparation, readiness and waits.
//
// A wait first tests the socket's state with a zero-time select: a socket
// that is ready, or a wait of no time, ends there. Otherwise it associates
// the socket with a fresh event object (WSAEventSelect), tests the state
// again, then waits on the event and the wake signal together. Readiness that came before the
// association is seen by the test, readiness after it signals the event, so
// none is missed. The association is removed when the wait ends; the socket
// stays non-blocking.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <mutex>

#include "platform/common/wait_limits.h"
#include "platform/win32/net_internal.h"

namespace plat::net {

namespace {

struct WinsockUsers {
  std::mutex mu;
  int count = 0;
};

WinsockUsers& Users() {
  static WinsockUsers users;
  return users;
}

}  // namespace

SocketLibraryUse::SocketLibraryUse() {
  WinsockUsers& u = Users();
  std::lock_guard<std::mutex> lock(u.mu);
  if (u.count++ == 0) {
    WSADATA data;
    ::WSAStartup(MAKEWORD(2, 2), &data);
  }
}

SocketLibraryUse::~SocketLibraryUse() {
  WinsockUsers& u = Users();
  std::lock_guard<std::mutex> lock(u.mu);
  if (--u.count == 0) ::WSACleanup();
}

namespace win32 {

void PrepareSocket(SocketHandle socket) {
  u_long on = 1;
  ::ioctlsocket(static_cast<SOCKET>(socket), FIONBIO, &on);
  ::SetHandleInformation(reinterpret_cast<HANDLE>(socket), HANDLE_FLAG_INHERIT, 0);
}

int LastError() { return ::WSAGetLastError(); }

unsigned SocketState(SocketHandle socket, unsigned want) {
  const SOCKET s = static_cast<SOCKET>(socket);
  fd_set readable, writable, failed;
  FD_ZERO(&readable);
  FD_ZERO(&writable);
  FD_ZERO(&failed);
  if (want & backend::kWaitRead) FD_SET(s, &readable);
  if (want & backend::kWaitWrite) FD_SET(s, &writable);
  FD_SET(s, &failed);  // a non-blocking connect that failed
  timeval zero = {0, 0};
  if (::select(0, &readable, &writable, &failed, &zero) == SOCKET_ERROR) return kFailedState;
  unsigned state = 0;
  if (FD_ISSET(s, &readable)) state |= backend::kWaitRead;
  if (FD_ISSET(s, &writable)) state |= backend::kWaitWrite;
  if (FD_ISSET(s, &failed)) state |= kFailedState;
  return state;
}

bool WaitForAnyHandle(void* const* handles, std::size_t count, const Deadline& deadline) {
  const int left = deadline.RemainingMs();
  return ::WaitForMultipleObjects(static_cast<DWORD>(count), handles, FALSE,
                                  left < 0 ? INFINITE : static_cast<DWORD>(left)) != WAIT_FAILED;
}

}  // namespace win32

namespace backend {

WaitResult WaitSocket(SocketHandle socket, unsigned want, int timeout_ms, const WakeSignal* wake) {
  if (socket == kNoSocket) return WaitResult::kError;
  // A socket that is ready already (bytes waiting, room to write) or a wait
  // of no time needs no event: the association below costs several calls
  // into the system per wait, which a busy connection would pay for every
  // read.
  if (WakeIsSet(wake)) return WaitResult::kWoken;
  if (win32::SocketState(socket, want) != 0) return WaitResult::kReady;
  if (timeout_ms == 0) return WaitResult::kTimedOut;
  const SOCKET s = static_cast<SOCKET>(socket);
  WSAEVENT event = ::WSACreateEvent();
  if (event == WSA_INVALID_EVENT) return WaitResult::kError;
  long mask = FD_CLOSE;
  if (want & kWaitRead) mask |= FD_READ | FD_ACCEPT;
  if (want & kWaitWrite) mask |= FD_WRITE | FD_CONNECT;
  WaitResult result = WaitResult::kError;
  if (::WSAEventSelect(s, event, mask) == 0) {
    Deadline deadline(timeout_ms);
    HANDLE handles[2] = {event, wake != nullptr ? wake->impl().event : nullptr};
    const std::size_t count = wake != nullptr ? 2 : 1;
    for (;;) {
      if (WakeIsSet(wake)) {
        result = WaitResult::kWoken;
        break;
      }
      if (win32::SocketState(socket, want) != 0) {
        result = WaitResult::kReady;
        break;
      }
      if (deadline.Expired() || timeout_ms == 0) {
        result = WaitResult::kTimedOut;
        break;
      }
      if (!win32::WaitForAnyHandle(handles, count, deadline)) break;
      // Which bits fired does not matter: the state test above decides.
      // Clearing the record re-arms the event for the next change.
      WSANETWORKEVENTS fired;
      ::WSAEnumNetworkEvents(s, event, &fired);
    }
    ::WSAEventSelect(s, nullptr, 0);
  }
  ::WSACloseEvent(event);
  return result;
}

}  // namespace backend
}  // namespace plat::net
