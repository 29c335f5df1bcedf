// Winsock backend: start-up, live count, readiness and waits.
//
// A wait associates the socket with a fresh event object (WSAEventSelect),
// then tests the socket's state with a zero-time select, then waits on the
// event and the wake signal together. Readiness that came before the
// association is seen by the test, readiness after it signals the event, so
// none is missed. The association is removed when the wait ends; the socket
// stays non-blocking.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <mutex>

#include "platform/win32/net_internal.h"

namespace plat::net {

namespace {

std::atomic<int> g_live_sockets{0};

struct WinsockUsers {
  std::mutex mu;
  int count = 0;
};

WinsockUsers& Users() {
  static WinsockUsers users;
  return users;
}

}  // namespace

int LiveSocketCount() { return g_live_sockets.load(); }

namespace win32 {

WinsockUse::WinsockUse() {
  WinsockUsers& u = Users();
  std::lock_guard<std::mutex> lock(u.mu);
  if (u.count++ == 0) {
    WSADATA data;
    ::WSAStartup(MAKEWORD(2, 2), &data);
  }
}

WinsockUse::~WinsockUse() {
  WinsockUsers& u = Users();
  std::lock_guard<std::mutex> lock(u.mu);
  if (--u.count == 0) ::WSACleanup();
}

void CountOpened() { g_live_sockets.fetch_add(1); }

void CloseSocket(std::uintptr_t& socket) {
  if (socket == kNoSocket) return;
  ::closesocket(static_cast<SOCKET>(socket));
  socket = kNoSocket;
  g_live_sockets.fetch_sub(1);
}

void PrepareSocket(std::uintptr_t socket) {
  u_long on = 1;
  ::ioctlsocket(static_cast<SOCKET>(socket), FIONBIO, &on);
  ::SetHandleInformation(reinterpret_cast<HANDLE>(socket), HANDLE_FLAG_INHERIT, 0);
}

int LastError() { return ::WSAGetLastError(); }

int Deadline::RemainingMs() const {
  if (unlimited_) return -1;
  auto left = end_ - std::chrono::steady_clock::now();
  if (left <= std::chrono::steady_clock::duration::zero()) return 0;
  auto us = std::chrono::duration_cast<std::chrono::microseconds>(left).count();
  long long ms = (us + 999) / 1000;
  return static_cast<int>(std::min<long long>(ms, INT_MAX));
}

bool WakeIsSet(const WakeSignal* wake) { return wake != nullptr && wake->IsSet(); }

unsigned SocketState(std::uintptr_t socket, unsigned want) {
  const SOCKET s = static_cast<SOCKET>(socket);
  fd_set readable, writable, failed;
  FD_ZERO(&readable);
  FD_ZERO(&writable);
  FD_ZERO(&failed);
  if (want & kWantRead) FD_SET(s, &readable);
  if (want & kWantWrite) FD_SET(s, &writable);
  FD_SET(s, &failed);  // a non-blocking connect that failed
  timeval zero = {0, 0};
  if (::select(0, &readable, &writable, &failed, &zero) == SOCKET_ERROR) return kFailedState;
  unsigned state = 0;
  if (FD_ISSET(s, &readable)) state |= kWantRead;
  if (FD_ISSET(s, &writable)) state |= kWantWrite;
  if (FD_ISSET(s, &failed)) state |= kFailedState;
  return state;
}

WaitResult WaitSocket(std::uintptr_t socket, unsigned want, int timeout_ms,
                      const WakeSignal* wake) {
  if (socket == kNoSocket) return WaitResult::kError;
  const SOCKET s = static_cast<SOCKET>(socket);
  WSAEVENT event = ::WSACreateEvent();
  if (event == WSA_INVALID_EVENT) return WaitResult::kError;
  long mask = FD_CLOSE;
  if (want & kWantRead) mask |= FD_READ | FD_ACCEPT;
  if (want & kWantWrite) mask |= FD_WRITE | FD_CONNECT;
  WaitResult result = WaitResult::kError;
  if (::WSAEventSelect(s, event, mask) == 0) {
    Deadline deadline(timeout_ms);
    HANDLE handles[2] = {event, wake != nullptr ? wake->impl().event : nullptr};
    const DWORD count = wake != nullptr ? 2 : 1;
    for (;;) {
      if (WakeIsSet(wake)) {
        result = WaitResult::kWoken;
        break;
      }
      if (SocketState(socket, want) != 0) {
        result = WaitResult::kReady;
        break;
      }
      if (deadline.Expired() || timeout_ms == 0) {
        result = WaitResult::kTimedOut;
        break;
      }
      const int left = deadline.RemainingMs();
      const DWORD r = ::WaitForMultipleObjects(count, handles, FALSE,
                                               left < 0 ? INFINITE : static_cast<DWORD>(left));
      if (r == WAIT_FAILED) break;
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

}  // namespace win32
}  // namespace plat::net
