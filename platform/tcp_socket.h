// TCP connection of the socket layer: a client connection (Connect) or a
// connection taken from a TcpListener (TcpListener::Accept).
//
// The socket is non-blocking inside; the operations that wait (Connect,
// SendAll, WaitReadable, WaitWritable) take a time-out in milliseconds (a
// negative value: no limit; 0: do not wait) and an optional WakeSignal that
// ends the wait within milliseconds from any thread. Receive never waits.
// One thread uses an object at a time; only the WakeSignal is for other threads.
// Errors are Winsock numbers (platform/net.h).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/net.h"

namespace plat::net {

class WakeSignal;
class TcpListener;

class TcpSocket {
 public:
  TcpSocket();
  ~TcpSocket();  // closes the socket (gracefully) when open
  TcpSocket(TcpSocket&& other) noexcept;
  TcpSocket& operator=(TcpSocket&& other) noexcept;
  TcpSocket(const TcpSocket&) = delete;
  TcpSocket& operator=(const TcpSocket&) = delete;

  // Connects to host (a name or a dotted / IPv6 address) and port. Name lookup
  // and connect together end within timeout_ms; every address of the name is
  // tried in turn while time remains. Returns 0 when connected, else:
  // kErrTimedOut (time-out, lookup included), kErrInterrupted (cancel was set),
  // kErrHostNotFound and the other 1100x numbers (lookup failed; also for an
  // empty host), kErrAddressNotAvailable (port not in 1..65535),
  // kErrIsConnected (this object is already open), or the connect error of the
  // last address tried (kErrConnectionRefused, kErrNetworkUnreachable, ...).
  int Connect(const std::string& host, int port, int timeout_ms,
              const WakeSignal* cancel = nullptr);

  bool IsOpen() const;

  // Closes the socket; the peer sees an orderly end (FIN). No effect when closed.
  void Close();
  // Closes the socket with a reset (the peer sees "connection reset").
  void Abort();
  // Ends the sending direction only (the peer reads end of data).
  void ShutdownSend();

  // Sends all of data, waiting (up to timeout_ms per stall) while the send
  // buffer is full. Returns 0 when everything was handed to the system, else
  // kErrTimedOut, kErrInterrupted (cancel set before or while sending),
  // kErrBadFile (closed object), kErrConnectionReset (the peer has gone) or
  // another error. *sent (optional) receives the number of bytes sent.
  int SendAll(std::string_view data, int timeout_ms = -1, const WakeSignal* cancel = nullptr,
              std::size_t* sent = nullptr);

  enum class RecvStatus {
    kData,        // bytes were appended
    kWouldBlock,  // nothing has arrived
    kClosed,      // the peer has closed its side and everything has been read
    kError,       // failed; *error holds the number (kErrConnectionReset, ...)
  };
  // Appends what has arrived, at most max_bytes, to out; never waits.
  RecvStatus Receive(std::string& out, std::size_t max_bytes = 65536, int* error = nullptr);

  // True when the peer has closed (or reset) the connection and no unread
  // bytes remain; consumes nothing and does not wait. False when this object
  // is closed (see IsOpen).
  bool PeerClosed() const;

  // Waits until bytes (or the peer's close) can be read / until bytes can be
  // written. kWoken when wake was set (it wins over readiness).
  WaitResult WaitReadable(int timeout_ms, const WakeSignal* wake = nullptr) const;
  WaitResult WaitWritable(int timeout_ms, const WakeSignal* wake = nullptr) const;

  // Disables (true) or enables the coalescing of small writes (Nagle).
  void SetNoDelay(bool on);

  // Asks the system to acknowledge received bytes at once (true) instead of
  // delaying the acknowledgement, or to delay as usual again (false). For a
  // client that waits for replies: a server whose writes are coalesced holds
  // the last small piece of a reply until its previous piece is
  // acknowledged, so a delayed acknowledgement (40 ms on Linux, 200 ms by
  // default on Windows) stalls every request-reply exchange. Where the
  // system forgets the request as it goes, Receive repeats it after every
  // read that returns bytes; where the system has no such option, nothing
  // changes. The request ends with the socket (Close, Abort).
  void SetQuickAck(bool on);

  // Local port, peer address (numeric text) and peer port; 0 / "" when closed.
  int LocalPort() const;
  std::string PeerAddress() const;
  int PeerPort() const;

  struct Impl;  // backend-specific
  Impl* impl() const { return impl_.get(); }

 private:
  friend class TcpListener;
  std::unique_ptr<Impl> impl_;
};

}  // namespace plat::net
