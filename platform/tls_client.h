// TLS client of the socket layer: an encrypted stream over a connected
// TcpSocket (implicit TLS right after the connect, or after a protocol's own
// "start TLS" exchange).
//
// The handshake checks the server's certificate against the system's trust
// store and against the host name that was asked for. A certificate that
// fails that check is still accepted when its SHA-256 fingerprint is the one
// the caller trusts for the server (the user trusted that very certificate);
// any other certificate fails the handshake, and Fingerprint() names it so
// that the user can decide. Nothing ever falls back to plain text: once a
// TlsClient is used, every byte goes through it.
//
// The backend is the system's TLS where it has one (Schannel on Windows) and
// OpenSSL natively. Like TcpSocket, one thread uses an object at a time; the
// WakeSignal ends a wait from any thread. Errors are the numbers of
// platform/net.h plus the two below.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/net.h"
#include "platform/tcp_socket.h"

namespace plat::net {

class WakeSignal;

// The TLS handshake or a TLS record failed (Problem() says why).
inline constexpr int kErrTlsFailed = 30001;
// The certificate is not trusted for the host (Problem() says why,
// Fingerprint() names the certificate).
inline constexpr int kErrTlsUntrusted = 30002;

// Fingerprints are written as upper-case hexadecimal byte pairs separated by
// ":" ("3A:0F:..."). Two texts name the same fingerprint when they are equal
// apart from case, ":" and blanks; an empty text names none.
bool SameFingerprint(std::string_view a, std::string_view b);

namespace backend {
class TlsEngine;
}

class TlsClient {
 public:
  // The socket must stay open and in place while the client is used.
  explicit TlsClient(TcpSocket& socket);
  ~TlsClient();
  TlsClient(const TlsClient&) = delete;
  TlsClient& operator=(const TlsClient&) = delete;

  // Runs the client side of the handshake within timeout_ms (negative: no
  // limit). `host` is the name (or address) the certificate must be issued
  // for; `trusted_fingerprint` the fingerprint the user trusts for this
  // server ("" for none). 0 when the stream is ready; else kErrTlsFailed,
  // kErrTlsUntrusted, kErrTimedOut, kErrInterrupted, or the socket's error.
  int Handshake(const std::string& host, const std::string& trusted_fingerprint, int timeout_ms,
                const WakeSignal* cancel = nullptr);

  // The SHA-256 fingerprint of the server's certificate, once the handshake
  // got that far ("" before).
  const std::string& Fingerprint() const { return fingerprint_; }
  // Why the last operation failed, in words ("" when it did not).
  const std::string& Problem() const { return problem_; }

  // As TcpSocket::SendAll, through the encrypted stream.
  int SendAll(std::string_view data, int timeout_ms = -1, const WakeSignal* cancel = nullptr);

  // As TcpSocket::Receive, through the encrypted stream: appends the plain
  // bytes that the records received so far hold, never waits. kClosed when
  // the server ended the stream (or the connection); kError with
  // kErrTlsFailed for a broken record.
  TcpSocket::RecvStatus Receive(std::string& out, std::size_t max_bytes = 65536,
                                int* error = nullptr);

  // Tells the server that the stream ends (best effort, does not wait).
  void Close();

 private:
  // Hands what the engine has to send to the socket; bytes the socket did
  // not take stay in out_ for the next call.
  int Flush(int timeout_ms, const WakeSignal* cancel);

  TcpSocket& socket_;
  std::unique_ptr<backend::TlsEngine> engine_;
  std::string fingerprint_;
  std::string problem_;
  std::string in_;   // bytes read from the socket, reused
  std::string out_;  // bytes for the socket not yet sent
};

}  // namespace plat::net
