// The state behind TcpSocket and TcpListener, the same on every backend: a
// system socket held as an integer, and a hold on the system's socket library.
// The portable halves of the classes (platform/tcp_socket.cpp,
// platform/tcp_listener.cpp) keep the bookkeeping; the backends' system calls
// (platform/common/socket_calls.h) see only the integer.
#pragma once

#include <cstdint>

#include "platform/tcp_listener.h"
#include "platform/tcp_socket.h"

namespace plat::net {

// A system socket as an integer: a descriptor (native) or a SOCKET (Win32).
// Both systems' "no socket" values (-1, INVALID_SOCKET) read as kNoSocket.
using SocketHandle = std::intptr_t;
inline constexpr SocketHandle kNoSocket = -1;

// Keeps the system's socket library started while it lives. The Win32 backend
// starts Winsock with the first and stops it after the last; the native
// backend has nothing to start. Any thread may create and destroy one.
class SocketLibraryUse {
 public:
  SocketLibraryUse();
  SocketLibraryUse(const SocketLibraryUse&) = delete;
  SocketLibraryUse& operator=(const SocketLibraryUse&) = delete;
  ~SocketLibraryUse();
};

struct TcpSocket::Impl {
  SocketLibraryUse library;
  SocketHandle socket = kNoSocket;
  // SetQuickAck(true) is in force on a system that forgets it: Receive asks
  // again after every read that returns bytes.
  bool rearm_quick_ack = false;
};

struct TcpListener::Impl {
  SocketLibraryUse library;
  SocketHandle socket = kNoSocket;
  int port = 0;  // the bound port while open
};

}  // namespace plat::net
