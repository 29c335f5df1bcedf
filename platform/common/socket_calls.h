// The system socket calls that each backend provides (platform/native/net_*.cpp
// on POSIX sockets, platform/win32/net_*.cpp on Winsock). The portable halves
// of TcpSocket and TcpListener check arguments and the object's state and run
// the loops; they call these only with an open socket unless said otherwise.
// Errors are Winsock numbers (platform/net.h); none of these throws.
#pragma once

#include <cstddef>
#include <string>

#include "platform/common/resolve.h"
#include "platform/common/socket_state.h"
#include "platform/net.h"

namespace plat::net::backend {

// Interest bits of WaitSocket.
inline constexpr unsigned kWaitRead = 1;   // bytes, end of data, or a waiting connection
inline constexpr unsigned kWaitWrite = 2;  // room to write, or a connect that has ended

// Closes the socket (the peer sees an orderly end), counts it closed and sets
// it to kNoSocket. No effect on kNoSocket.
void CloseSocket(SocketHandle& socket);

// As CloseSocket, but with a reset: the peer sees "connection reset".
void AbortSocket(SocketHandle& socket);

// Ends the sending direction only.
void ShutdownSend(SocketHandle socket);

// Disables (true) or enables the coalescing of small writes (Nagle).
void SetNoDelay(SocketHandle socket, bool on);

// Asks the system to acknowledge received bytes at once (on) or to delay
// acknowledgements as usual (off). True when the system took the request but
// forgets it as it goes (Linux leaves its quick-acknowledgement mode by
// itself): the caller then repeats it after every read that returns bytes.
// False when the setting stays, or when the system has no such option (the
// request then changes nothing).
bool SetQuickAck(SocketHandle socket, bool on);

// Opens a non-blocking, not inherited stream socket for the address (counted
// open) and starts connecting. 0: connected at once; kErrInProgress: the
// connect goes on (wait for kWaitWrite, then ask ConnectResult); any other
// error: socket stays kNoSocket. socket must be kNoSocket on entry.
int StartConnect(const ResolvedAddress& address, SocketHandle& socket);

// The outcome of a connect that StartConnect left going, once its wait has
// ended: 0 when connected, else the error (kErrConnectionRefused, ...).
int ConnectResult(SocketHandle socket);

// Hands up to size bytes to the system without waiting. 0 with sent > 0;
// kErrWouldBlock when the send buffer is full; kErrConnectionReset when the
// peer has gone (however the system names it); or another error.
int SendSome(SocketHandle socket, const char* data, std::size_t size, std::size_t& sent);

// Takes up to size bytes that have arrived into buffer, without waiting. 0
// with received > 0 (bytes) or received == 0 (the peer has closed and all is
// read); kErrWouldBlock when nothing has arrived; or another error.
int ReceiveSome(SocketHandle socket, char* buffer, std::size_t size, std::size_t& received);

// True when the peer has closed or reset and no unread bytes remain; consumes
// nothing and does not wait.
bool PeerClosed(SocketHandle socket);

// Waits until the socket is ready for one of `want` (kWaitRead / kWaitWrite),
// or has failed or hung up (kReady: the next call tells), the wake signal is
// set (kWoken; it wins over readiness), or timeout_ms runs out (negative: no
// limit). kError for kNoSocket or a failed wait.
WaitResult WaitSocket(SocketHandle socket, unsigned want, int timeout_ms, const WakeSignal* wake);

// The socket's local port, its peer's address as numeric text and its peer's
// port; 0 / "" when the system cannot tell.
int LocalPort(SocketHandle socket);
std::string PeerAddress(SocketHandle socket);
int PeerPort(SocketHandle socket);

// Opens a non-blocking, not inherited socket (counted open) bound to the
// numeric address and port and listening with the backlog; a port that only
// lingers from an earlier socket (TIME_WAIT) is reused, one that another
// socket listens on is not (kErrAddressInUse). kErrInvalid for an address that
// is not numeric. socket must be kNoSocket on entry and stays so on failure.
int OpenListener(const std::string& address, int port, int backlog, SocketHandle& socket);

// Takes one waiting connection as a non-blocking, not inherited socket
// (counted open). 0 with accepted set; kErrWouldBlock when none waits (also
// when the one that waited was dropped before it was taken); another error.
int AcceptSocket(SocketHandle listener, SocketHandle& accepted);

}  // namespace plat::net::backend
