// The portable half of TlsClient: the loops that move encrypted bytes between
// the backend's engine (platform/common/tls_engine.h) and the socket.
#include "platform/tls_client.h"

#include <cctype>

#include "platform/common/tls_engine.h"
#include "platform/common/wait_limits.h"

namespace plat::net {

namespace {

using Step = backend::TlsEngine::Step;

// Encrypted bytes taken from the socket per read.
constexpr std::size_t kCipherChunk = 65536;

// The hexadecimal digits of a fingerprint text, lower case.
std::string FingerprintDigits(std::string_view text) {
  std::string digits;
  for (const char c : text) {
    if (c == ':' || c == ' ' || c == '\t') continue;
    digits += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return digits;
}

}  // namespace

bool SameFingerprint(std::string_view a, std::string_view b) {
  const std::string x = FingerprintDigits(a);
  return !x.empty() && x == FingerprintDigits(b);
}

TlsClient::TlsClient(TcpSocket& socket) : socket_(socket) {}

TlsClient::~TlsClient() = default;

int TlsClient::Flush(int timeout_ms, const WakeSignal* cancel) {
  if (!engine_) return kErrBadFile;
  engine_->TakeOutput(out_);
  if (out_.empty()) return 0;
  std::size_t sent = 0;
  const int err = socket_.SendAll(out_, timeout_ms, cancel, &sent);
  // What did not go out stays first in line: a record must not lose bytes.
  out_.erase(0, sent);
  return err;
}

int TlsClient::Handshake(const std::string& host, const std::string& trusted_fingerprint,
                         int timeout_ms, const WakeSignal* cancel) {
  fingerprint_.clear();
  problem_.clear();
  if (!socket_.IsOpen()) return kErrBadFile;
  out_.clear();
  engine_ = backend::CreateTlsEngine(host, problem_);
  if (!engine_) return kErrTlsFailed;
  const Deadline deadline(timeout_ms);
  for (;;) {
    const Step step = engine_->Handshake();
    // What the engine wrote goes out first: the server's alert or the
    // client's last flight must reach it whatever happens next.
    if (const int err = Flush(deadline.RemainingMs(), cancel); err != 0) {
      engine_.reset();
      return err;
    }
    if (step == Step::kDone) break;
    if (step != Step::kNeedInput) {
      problem_ = step == Step::kClosed ? "the server ended the TLS handshake" : engine_->Failure();
      engine_.reset();
      return kErrTlsFailed;
    }
    in_.clear();
    int error = 0;
    switch (socket_.Receive(in_, kCipherChunk, &error)) {
      case TcpSocket::RecvStatus::kData:
        engine_->Feed(in_);
        continue;
      case TcpSocket::RecvStatus::kClosed:
        problem_ = "the server closed the connection during the TLS handshake";
        engine_.reset();
        return kErrTlsFailed;
      case TcpSocket::RecvStatus::kError:
        engine_.reset();
        return error;
      case TcpSocket::RecvStatus::kWouldBlock:
        break;
    }
    if (deadline.Expired()) {
      engine_.reset();
      return kErrTimedOut;
    }
    switch (socket_.WaitReadable(deadline.RemainingMs(), cancel)) {
      case WaitResult::kReady:
        break;
      case WaitResult::kTimedOut:
        engine_.reset();
        return kErrTimedOut;
      case WaitResult::kWoken:
        engine_.reset();
        return kErrInterrupted;
      case WaitResult::kError:
        engine_.reset();
        return kErrBadFile;
    }
  }
  fingerprint_ = engine_->PeerFingerprint();
  const std::string problem = engine_->VerifyProblem();
  if (!problem.empty() && !SameFingerprint(fingerprint_, trusted_fingerprint)) {
    problem_ = problem;
    engine_.reset();
    return kErrTlsUntrusted;
  }
  return 0;
}

int TlsClient::SendAll(std::string_view data, int timeout_ms, const WakeSignal* cancel) {
  if (!engine_ || !socket_.IsOpen()) return kErrBadFile;
  if (WakeIsSet(cancel)) return kErrInterrupted;
  if (engine_->Write(data) != Step::kDone) {
    problem_ = engine_->Failure();
    return kErrTlsFailed;
  }
  return Flush(timeout_ms, cancel);
}

TcpSocket::RecvStatus TlsClient::Receive(std::string& out, std::size_t max_bytes, int* error) {
  if (error != nullptr) *error = 0;
  if (!engine_ || !socket_.IsOpen()) {
    if (error != nullptr) *error = kErrBadFile;
    return TcpSocket::RecvStatus::kError;
  }
  if (max_bytes == 0) return TcpSocket::RecvStatus::kWouldBlock;
  for (;;) {
    const Step step = engine_->Read(out, max_bytes);
    // A read may have produced bytes for the server (a reply to a key
    // update): they go out now if the socket takes them, else before the
    // next bytes sent (Receive never waits).
    Flush(0, nullptr);
    switch (step) {
      case Step::kDone:
        return TcpSocket::RecvStatus::kData;
      case Step::kClosed:
        return TcpSocket::RecvStatus::kClosed;
      case Step::kFailed:
        problem_ = engine_->Failure();
        if (error != nullptr) *error = kErrTlsFailed;
        return TcpSocket::RecvStatus::kError;
      case Step::kNeedInput:
        break;
    }
    in_.clear();
    const TcpSocket::RecvStatus status = socket_.Receive(in_, kCipherChunk, error);
    if (status != TcpSocket::RecvStatus::kData) return status;
    engine_->Feed(in_);
  }
}

void TlsClient::Close() {
  if (!engine_ || !socket_.IsOpen()) return;
  engine_->Shutdown();
  Flush(0, nullptr);
}

}  // namespace plat::net
