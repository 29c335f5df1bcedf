// Winsock backend: Poller. Each socket entry gets an event object of its own
// for the time of a wait (WSAEventSelect); wake signals are waited on
// directly. As in WaitSocket, the state test follows the association, so
// readiness from before the wait is not missed.
#include <winsock2.h>

#include <vector>

#include "platform/common/poller_entries.h"
#include "platform/common/wait_limits.h"
#include "platform/poller.h"
#include "platform/wake_signal.h"
#include "platform/win32/net_internal.h"

namespace plat::net {

using Kind = PollerEntryKind;

namespace {

// The events of a socket entry now.
unsigned SocketEvents(SocketHandle socket, unsigned interest) {
  unsigned want = 0;
  if (interest & Poller::kReadable) want |= backend::kWaitRead;
  if (interest & Poller::kWritable) want |= backend::kWaitWrite;
  const unsigned state = win32::SocketState(socket, want | backend::kWaitRead);
  unsigned events = 0;
  if ((state & backend::kWaitWrite) && (interest & Poller::kWritable)) events |= Poller::kWritable;
  if (state & win32::kFailedState) events |= Poller::kFailed;
  if (state & backend::kWaitRead) {
    // Readable because the peer closed or reset? A peek tells without taking.
    char c;
    const int n = ::recv(static_cast<SOCKET>(socket), &c, 1, MSG_PEEK);
    const int err = n < 0 ? ::WSAGetLastError() : 0;
    if (n == 0 || (n < 0 && err != WSAEWOULDBLOCK && err != WSAENOTCONN && err != WSAEINVAL)) {
      events |= Poller::kHangUp;
      if (n < 0) events |= Poller::kFailed;
    }
    if (interest & Poller::kReadable) events |= Poller::kReadable;
  }
  return events;
}

}  // namespace

WaitResult Poller::Wait(int timeout_ms) {
  if (impl_->MarkClosedEntries()) return WaitResult::kReady;
  auto& entries = impl_->entries;
  if (entries.size() >= MAXIMUM_WAIT_OBJECTS) return WaitResult::kError;

  // Associate every socket with an event of its own.
  std::vector<HANDLE> handles;
  std::vector<WSAEVENT> owned;
  bool ok = true;
  for (auto& e : entries) {
    if (e.kind == Kind::kSignal) {
      handles.push_back(static_cast<const WakeSignal*>(e.object)->impl().event);
      continue;
    }
    WSAEVENT event = ::WSACreateEvent();
    if (event == WSA_INVALID_EVENT) {
      ok = false;
      break;
    }
    owned.push_back(event);
    handles.push_back(event);
    long mask = FD_CLOSE | FD_READ | FD_ACCEPT;
    if (e.interest & kWritable) mask |= FD_WRITE | FD_CONNECT;
    if (::WSAEventSelect(static_cast<SOCKET>(e.Socket()), event, mask) != 0) {
      ok = false;
      break;
    }
  }

  WaitResult result = WaitResult::kError;
  Deadline deadline(timeout_ms);
  while (ok) {
    bool any = false;
    for (auto& e : entries) {
      if (e.kind == Kind::kSignal) {
        e.events = static_cast<const WakeSignal*>(e.object)->IsSet() ? kReadable : 0;
      } else {
        e.events = SocketEvents(e.Socket(), e.interest);
      }
      any = any || e.events != 0;
    }
    if (any) {
      result = WaitResult::kReady;
      break;
    }
    if (deadline.Expired() || timeout_ms == 0) {
      result = WaitResult::kTimedOut;
      break;
    }
    if (!win32::WaitForAnyHandle(handles.data(), handles.size(), deadline)) break;
    // Re-arm the socket events; the state test above decides.
    std::size_t k = 0;
    for (auto& e : entries) {
      if (e.kind == Kind::kSignal) continue;
      WSANETWORKEVENTS fired;
      ::WSAEnumNetworkEvents(static_cast<SOCKET>(e.Socket()), owned[k++], &fired);
    }
  }

  std::size_t k = 0;
  for (auto& e : entries) {
    if (e.kind == Kind::kSignal) continue;
    if (k < owned.size()) ::WSAEventSelect(static_cast<SOCKET>(e.Socket()), nullptr, 0);
    ++k;
  }
  for (WSAEVENT event : owned) ::WSACloseEvent(event);
  return result;
}

}  // namespace plat::net
