// Listening TCP socket of the socket layer (the gateway's POP3 server, test
// servers).
//
// Listen binds to a numeric address ("127.0.0.1"; "" means 127.0.0.1) and a
// port (0: a free port chosen by the system, see Port()). A port that another
// socket listens on gives kErrAddressInUse (10048); a port merely left in
// TIME_WAIT by an earlier run is reused (the Win32 backend binds with
// SO_EXCLUSIVEADDRUSE, the native one with SO_REUSEADDR, which gives the same
// behaviour). Accepted connections are TcpSocket objects. One thread uses an
// object at a time; only the WakeSignal of a wait is for other threads.
#pragma once

#include <memory>
#include <string>

#include "platform/net.h"

namespace plat::net {

class TcpSocket;
class WakeSignal;

class TcpListener {
 public:
  TcpListener();
  ~TcpListener();  // closes
  TcpListener(TcpListener&& other) noexcept;
  TcpListener& operator=(TcpListener&& other) noexcept;
  TcpListener(const TcpListener&) = delete;
  TcpListener& operator=(const TcpListener&) = delete;

  // Binds and listens. 0 on success; kErrAddressInUse when the port is taken,
  // kErrInvalid for a bad address or port, kErrIsConnected when already open,
  // or another error. On failure the object stays closed.
  int Listen(const std::string& address, int port, int backlog = 64);

  bool IsOpen() const;
  void Close();

  // The bound port (the chosen one for port 0); 0 when closed.
  int Port() const;

  // Takes one waiting connection into out (which is closed first); never waits.
  // 0 on success, kErrWouldBlock when none waits, kErrBadFile when closed, or
  // another error.
  int Accept(TcpSocket& out);

  // Waits until a connection waits to be accepted.
  WaitResult WaitAcceptable(int timeout_ms, const WakeSignal* wake = nullptr) const;

  struct Impl;  // backend-specific
  Impl* impl() const { return impl_.get(); }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace plat::net
