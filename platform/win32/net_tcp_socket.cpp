// Winsock backend: the system calls of TcpSocket.
#include <winsock2.h>
#include <ws2tcpip.h>
// After winsock2.h: the per-socket acknowledgement frequency.
#include <mstcpip.h>

#include <cstring>
#include <string>

#include "platform/common/socket_calls.h"
#include "platform/common/socket_count.h"
#include "platform/win32/net_internal.h"

namespace plat::net::backend {

using win32::LastError;

namespace {

SOCKET S(SocketHandle socket) { return static_cast<SOCKET>(socket); }

int PortOf(const sockaddr_storage& ss) {
  if (ss.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(ss).sin_port);
  if (ss.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(ss).sin6_port);
  return 0;
}

// The peer's address and its length; 0 when the system cannot tell.
int PeerOf(SocketHandle socket, sockaddr_storage& ss) {
  int len = sizeof(ss);
  return ::getpeername(S(socket), reinterpret_cast<sockaddr*>(&ss), &len) == 0 ? len : 0;
}

}  // namespace

void CloseSocket(SocketHandle& socket) {
  if (socket == kNoSocket) return;
  ::closesocket(S(socket));
  socket = kNoSocket;
  CountSocketClosed();
}

void AbortSocket(SocketHandle& socket) {
  if (socket == kNoSocket) return;
  linger lg = {1, 0};
  ::setsockopt(S(socket), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&lg), sizeof(lg));
  CloseSocket(socket);
}

void ShutdownSend(SocketHandle socket) { ::shutdown(S(socket), SD_SEND); }

void SetNoDelay(SocketHandle socket, bool on) {
  const BOOL v = on ? TRUE : FALSE;
  ::setsockopt(S(socket), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&v), sizeof(v));
}

bool SetQuickAck(SocketHandle socket, bool on) {
  // The acknowledgement frequency of the socket: every segment (1) or the
  // system's default of every second one (2). Systems before Windows 8, and
  // Wine, refuse the control code: then nothing changes, which is the best
  // they offer. The setting stays once made; nothing needs repeating.
  constexpr UCHAR kEverySegment = 1;
  constexpr UCHAR kSystemDefault = 2;
  TCP_ACK_FREQUENCY_PARAMETERS frequency = {};
  frequency.TcpDelayedAckFrequency = on ? kEverySegment : kSystemDefault;
  DWORD returned = 0;
  ::WSAIoctl(S(socket), SIO_TCP_SET_ACK_FREQUENCY, &frequency, sizeof(frequency), nullptr, 0,
             &returned, nullptr, nullptr);
  return false;
}

int StartConnect(const ResolvedAddress& address, SocketHandle& socket) {
  sockaddr_storage ss = {};
  std::memcpy(&ss, address.bytes, address.length);
  const SOCKET s = ::socket(address.family, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return LastError();
  CountSocketOpened();
  socket = s;
  win32::PrepareSocket(socket);
  if (::connect(s, reinterpret_cast<const sockaddr*>(&ss), static_cast<int>(address.length)) == 0) {
    return 0;
  }
  const int code = LastError();
  if (code == WSAEWOULDBLOCK || code == WSAEINPROGRESS) return kErrInProgress;
  CloseSocket(socket);
  return code;
}

int ConnectResult(SocketHandle socket) {
  int so_error = 0;
  int len = sizeof(so_error);
  if (::getsockopt(S(socket), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&so_error), &len) !=
      0) {
    so_error = LastError();
  }
  if (so_error != 0) return so_error;
  // A failed connect may show only in the socket's state.
  return (win32::SocketState(socket, kWaitWrite) & win32::kFailedState) != 0 ? kErrNotConnected : 0;
}

int SendSome(SocketHandle socket, const char* data, std::size_t size, std::size_t& sent) {
  sent = 0;
  const int rc = ::send(S(socket), data, static_cast<int>(size), 0);
  if (rc > 0) {
    sent = static_cast<std::size_t>(rc);
    return 0;
  }
  const int code = rc == 0 ? kErrConnectionReset : LastError();
  // The system reports a peer that has gone as reset or as aborted.
  return code == kErrConnectionAborted ? kErrConnectionReset : code;
}

int ReceiveSome(SocketHandle socket, char* buffer, std::size_t size, std::size_t& received) {
  received = 0;
  const int rc = ::recv(S(socket), buffer, static_cast<int>(size), 0);
  if (rc < 0) return LastError();  // WSAEWOULDBLOCK is kErrWouldBlock
  received = static_cast<std::size_t>(rc);
  return 0;
}

bool PeerClosed(SocketHandle socket) {
  if ((win32::SocketState(socket, kWaitRead) & kWaitRead) == 0) return false;
  char c;
  const int n = ::recv(S(socket), &c, 1, MSG_PEEK);
  if (n == 0) return true;
  return n < 0 && LastError() != WSAEWOULDBLOCK;
}

int LocalPort(SocketHandle socket) {
  sockaddr_storage ss = {};
  int len = sizeof(ss);
  if (::getsockname(S(socket), reinterpret_cast<sockaddr*>(&ss), &len) != 0) return 0;
  return PortOf(ss);
}

std::string PeerAddress(SocketHandle socket) {
  sockaddr_storage ss = {};
  const int len = PeerOf(socket, ss);
  char host[NI_MAXHOST] = {};
  if (len == 0 || ::getnameinfo(reinterpret_cast<const sockaddr*>(&ss), len, host, sizeof(host),
                                nullptr, 0, NI_NUMERICHOST) != 0) {
    return "";
  }
  return host;
}

int PeerPort(SocketHandle socket) {
  sockaddr_storage ss = {};
  return PeerOf(socket, ss) != 0 ? PortOf(ss) : 0;
}

}  // namespace plat::net::backend
