// Socket layer of the platform: common definitions.
//
// Parts never call the operating system's socket functions; they use the
// classes of this layer (one per header):
//   platform/wake_signal.h   plat::net::WakeSignal   cancel / wake-up flag that ends waits
//   platform/tcp_socket.h    plat::net::TcpSocket    TCP client or accepted connection
//   platform/tcp_listener.h  plat::net::TcpListener  listening socket on 127.0.0.1:port
//   platform/poller.h        plat::net::Poller       wait on several sockets and wake signals
//   platform/tls_client.h    plat::net::TlsClient    TLS over a connected TcpSocket
//
// Errors are reported as Winsock error numbers (the connection log shows them) on every
// backend: the native backend maps errno values and name-resolution errors to
// them (ECONNREFUSED -> 10061, ETIMEDOUT -> 10060, host not found -> 11001, ...).
// 0 means success. A native error without a Winsock counterpart becomes
// kErrUnmappedBase + the native number, whose text is "Unknown Error No. N".
//
// The backend starts the operating system's socket library on first use (the
// Win32 backend keeps Winsock started while any object of this layer exists);
// there is nothing to call before using the classes. Writing to a socket whose
// peer has gone never raises a signal (no SIGPIPE).
#pragma once

#include <cstddef>
#include <string>

namespace plat::net {

// Winsock error numbers used by this layer and its users.
inline constexpr int kErrInterrupted = 10004;  // wait ended by a WakeSignal (cancel)
inline constexpr int kErrBadFile = 10009;      // operation on a closed socket object
inline constexpr int kErrAccess = 10013;
inline constexpr int kErrInvalid = 10022;  // bad argument (port out of range, ...)
inline constexpr int kErrTooManyFiles = 10024;
inline constexpr int kErrWouldBlock = 10035;  // nothing to read / no room to write now
inline constexpr int kErrInProgress = 10036;
inline constexpr int kErrNotSocket = 10038;
inline constexpr int kErrMessageSize = 10040;
inline constexpr int kErrAddressInUse = 10048;  // listener: port already taken
inline constexpr int kErrAddressNotAvailable = 10049;
inline constexpr int kErrNetworkDown = 10050;
inline constexpr int kErrNetworkUnreachable = 10051;
inline constexpr int kErrConnectionAborted = 10053;
inline constexpr int kErrConnectionReset = 10054;  // peer reset (or vanished while we wrote)
inline constexpr int kErrNoBufferSpace = 10055;
inline constexpr int kErrIsConnected = 10056;
inline constexpr int kErrNotConnected = 10057;
inline constexpr int kErrShutdown = 10058;
inline constexpr int kErrTimedOut = 10060;  // connect (or name lookup) took too long
inline constexpr int kErrConnectionRefused = 10061;
inline constexpr int kErrHostDown = 10064;
inline constexpr int kErrHostUnreachable = 10065;
inline constexpr int kErrHostNotFound = 11001;  // name lookup: no such host
inline constexpr int kErrTryAgain = 11002;      // name lookup: temporary failure
inline constexpr int kErrNoRecovery = 11003;    // name lookup: server failure
inline constexpr int kErrNoData = 11004;        // name lookup: name without address

// Native errors without a Winsock number: kErrUnmappedBase + native number.
inline constexpr int kErrUnmappedBase = 20000;

// The log text for a Winsock error number, without the number:
// ErrorText(10061) == "Connection refused", ErrorText(0) == "Unrecognized error
// code", a number not in the table gives "Unknown Error No. " + number.
std::string ErrorText(int code);

// Number, ":" and ErrorText: ErrorMessage(10061) == "10061:Connection refused".
std::string ErrorMessage(int code);

// True for the numbers that count as socket errors: above 10 000 and
// not 10035 ("would block").
bool IsSocketError(int code);

// Number of open sockets of this layer in the process (TcpSocket and
// TcpListener objects that hold an open socket), for leak checks in tests.
int LiveSocketCount();

// Result of the wait operations of TcpSocket, TcpListener and Poller.
enum class WaitResult {
  kReady,     // the awaited condition holds (or the peer closed / failed: read to see)
  kTimedOut,  // the time-out ran out
  kWoken,     // the WakeSignal given was set
  kError,     // the object is closed or the wait itself failed
};

}  // namespace plat::net
