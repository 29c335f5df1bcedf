// Winsock backend of the socket layer: internals shared by its files. System
// handles cross this header as integers (a SOCKET is a UINT_PTR, an event a
// HANDLE), so it needs none of the system's headers.
#pragma once

#include <chrono>
#include <cstdint>

#include "platform/net.h"
#include "platform/tcp_listener.h"
#include "platform/tcp_socket.h"
#include "platform/wake_signal.h"

namespace plat::net {

namespace win32 {

inline constexpr std::uintptr_t kNoSocket = ~static_cast<std::uintptr_t>(0);

// Keeps Winsock started while it lives (WSAStartup on the first, WSACleanup
// after the last).
class WinsockUse {
 public:
  WinsockUse();
  ~WinsockUse();
  WinsockUse(const WinsockUse&) = delete;
  WinsockUse& operator=(const WinsockUse&) = delete;
};

}  // namespace win32

struct WakeSignal::Impl {
  void* event = nullptr;  // manual-reset event: set = signalled
};

struct TcpSocket::Impl {
  win32::WinsockUse winsock;
  std::uintptr_t socket = win32::kNoSocket;
};

struct TcpListener::Impl {
  win32::WinsockUse winsock;
  std::uintptr_t socket = win32::kNoSocket;
  int port = 0;
};

namespace win32 {

// Live socket count.
void CountOpened();

// Closes a socket (counting it) and marks it closed. No effect when closed.
void CloseSocket(std::uintptr_t& socket);

// Makes a socket non-blocking and not inherited by child processes.
void PrepareSocket(std::uintptr_t socket);

// The calling thread's last Winsock error.
int LastError();

// A point in time by which a wait must end (or none).
class Deadline {
 public:
  explicit Deadline(int timeout_ms)
      : unlimited_(timeout_ms < 0),
        end_(std::chrono::steady_clock::now() +
             std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms)) {}
  bool unlimited() const { return unlimited_; }
  // Milliseconds left, rounded up; -1 when unlimited; 0 when expired.
  int RemainingMs() const;
  bool Expired() const { return !unlimited_ && std::chrono::steady_clock::now() >= end_; }

 private:
  bool unlimited_;
  std::chrono::steady_clock::time_point end_;
};

// Readiness bits of WaitSocket and SocketState.
inline constexpr unsigned kWantRead = 1;     // data, end of data, or a waiting connection
inline constexpr unsigned kWantWrite = 2;    // room to write, or a connect that finished
inline constexpr unsigned kFailedState = 4;  // a connect that failed, or an error

// The readiness of a socket now (never waits): kWantRead / kWantWrite /
// kFailedState bits among `want` (kFailedState is always reported).
unsigned SocketState(std::uintptr_t socket, unsigned want);

// Waits until the socket is ready for one of `want`, the wake signal is set,
// or the time runs out.
WaitResult WaitSocket(std::uintptr_t socket, unsigned want, int timeout_ms, const WakeSignal* wake);

// True while the wake signal is set (nullptr: false).
bool WakeIsSet(const WakeSignal* wake);

}  // namespace win32
}  // namespace plat::net
