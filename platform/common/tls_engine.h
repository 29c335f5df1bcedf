// The TLS engine that each backend provides (OpenSSL natively, Schannel on
// Win32). It works on byte buffers only: the portable TlsClient
// (platform/tls_client.cpp) moves the encrypted bytes between the engine and
// the socket, so the engine never waits and never touches a socket.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace plat::net::backend {

class TlsEngine {
 public:
  enum class Step {
    kDone,       // the step is complete (handshake over, bytes read or written)
    kNeedInput,  // more bytes from the peer are needed (Feed), then try again
    kClosed,     // the peer ended the stream
    kFailed,     // the stream is broken; Failure() says why
  };

  virtual ~TlsEngine() = default;

  // Bytes received from the peer.
  virtual void Feed(std::string_view bytes) = 0;
  // Appends the bytes to be sent to the peer and forgets them.
  virtual void TakeOutput(std::string& bytes) = 0;

  // Advances the client handshake.
  virtual Step Handshake() = 0;
  // Appends up to max_bytes of plain text (kDone when any came).
  virtual Step Read(std::string& plain, std::size_t max_bytes) = 0;
  // Encrypts all of plain into the output (kDone or kFailed).
  virtual Step Write(std::string_view plain) = 0;
  // Queues the end-of-stream notice.
  virtual void Shutdown() = 0;

  // After the handshake: the server certificate's SHA-256 fingerprint as
  // upper-case hexadecimal pairs joined by ":" ("" when there is none), and
  // why the certificate is not trusted for the host ("" when it is).
  virtual std::string PeerFingerprint() const = 0;
  virtual std::string VerifyProblem() const = 0;
  // Why the last step failed.
  virtual std::string Failure() const = 0;
};

// A client engine for a server named `host` (checked against its
// certificate, and sent as the server name when it is not an address). Null,
// with `failure` set, when the system's TLS cannot be set up.
std::unique_ptr<TlsEngine> CreateTlsEngine(const std::string& host, std::string& failure);

}  // namespace plat::net::backend
