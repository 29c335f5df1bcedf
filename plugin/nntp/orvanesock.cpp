// TOrvaneSock: one NNTP conversation over TCP.
#include "plugin/nntp/orvanesock.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <string_view>

#include "platform/net.h"
#include "plugin/strings/text_util.h"

namespace {

using Clock = std::chrono::steady_clock;

// The reply to CAPABILITIES that a capability list follows.
constexpr std::string_view kCapabilityList = "101";
// The reply to STARTTLS that invites the handshake.
constexpr std::string_view kStartTlsReady = "382";

// Drops every trailing CR and LF, so "200 ok\r\n" becomes "200 ok"; greeting lines and a refused
// STARTTLS reply are logged in this form.
std::string WithoutLineEnd(const std::string& s) {
  std::size_t e = s.size();
  while (e > 0 && (s[e - 1] == '\n' || s[e - 1] == '\r')) --e;
  return s.substr(0, e);
}

// Milliseconds left until end (at least 1 while time remains); 0 when past;
// -1 for "no limit".
int RemainingMs(bool unlimited, Clock::time_point end) {
  // -1 reaches WaitReadable as a wait without a limit.
  if (unlimited) return -1;
  auto left = end - Clock::now();
  if (left <= Clock::duration::zero()) return 0;
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(left).count();
  // duration_cast truncates, so 0.4 ms left would give 0 and read as "past"; the floor of 1 keeps
  // a wait that still has time distinct from a time-out. The cap of 1 << 30 keeps huge TimeOut
  // values inside int.
  return static_cast<int>(std::min<long long>(std::max<long long>(ms, 1), 1 << 30));
}

}  // namespace

// Trimmed and lower-cased first, so " StartTLS " gives kStartTls; empty or unknown text gives
// kPlain.
TNntpSecurity ParseNntpSecurity(std::string_view text) {
  const std::string word = orvane::strings::Lower(orvane::strings::Trim(text));
  if (word == "tls") return TNntpSecurity::kTls;
  if (word == "starttls") return TNntpSecurity::kStartTls;
  return TNntpSecurity::kPlain;
}

TOrvaneSock::TOrvaneSock() = default;

// tls_ is dropped before the socket it was built on closes; no log line or OnDisconnected, unlike
// CloseAndReport.
TOrvaneSock::~TOrvaneSock() {
  tls_.reset();
  socket_.Close();
}

void TOrvaneSock::Log(const std::string& text) {
  if (OnLogOutput) OnLogOutput(text);
}

void TOrvaneSock::LogSocketError(int code) {
  last_error_ = code;
  if (!plat::net::IsSocketError(code)) return;
  Log("!!! " + plat::net::ErrorMessage(code) + " (errno=" + std::to_string(code) + ")");
}

// The IsOpen guard makes every later call a no-op, so the many failure paths that call this report
// one disconnect per connection. Commands owed replies are forgotten; ReceiveBuffer is left until
// the next Connect clears it.
void TOrvaneSock::CloseAndReport() {
  if (!socket_.IsOpen()) return;
  if (tls_) tls_->Close();
  tls_.reset();
  socket_.Close();
  ahead_.clear();
  Log("--- Disconnect to " + Host + ":" + std::to_string(Port));
  if (OnDisconnected) OnDisconnected();
}

void TOrvaneSock::Disconnect() { CloseAndReport(); }

void TOrvaneSock::Cancel() { abort_.Set(); }

// Clearing the flag lets Quit still send after a cancelled read; returning false lets callers
// write "return MeetAbort(...)".
bool TOrvaneSock::MeetAbort(const char* failure) {
  abort_.Reset();
  failure_ = failure;
  return false;
}

// The outcome fields are cleared before the "Already connected" check so that check reports its
// own failure; per-connection state is reset only when a new socket is actually opened.
bool TOrvaneSock::Connect() {
  abort_.Reset();
  timed_out_ = false;
  last_error_ = 0;
  failure_.clear();
  if (Connected()) {
    failure_ = "Already connected";
    return false;
  }
  ReceiveBuffer.clear();
  ahead_.clear();
  tls_.reset();
  tls_failure_.clear();
  fingerprint_.clear();
  ForgetCapabilities();
  overview_command_ = "XOVER";
  overview_chosen_ = false;
  // abort_ lets Cancel from another thread end the lookup or connect early.
  int err = socket_.Connect(Host, Port, TimeOut, &abort_);
  if (err == 0) {
    // Commands and articles are written whole; a short write held back for
    // the server's delayed acknowledgement (the "." after an article) would
    // only add latency.
    socket_.SetNoDelay(true);
    // The other way round too: a server that holds the last small piece of
    // a reply until its previous piece is acknowledged must not wait for an
    // acknowledgement that this side delays.
    socket_.SetQuickAck(true);
    Log("--- Connect to " + Host + ":" + std::to_string(Port));
    // Port 563 forces TLS even with Security kPlain; a failed handshake has already closed the
    // socket, so Connect returns false.
    if (Port == kTlsPort || Security == TNntpSecurity::kTls) return StartTls();
    return true;
  }
  last_error_ = err;
  // A cancel is not logged as a socket error; the four lookup codes share one failure text.
  switch (err) {
    case plat::net::kErrInterrupted:
      failure_ = "Connection Canceled";
      break;
    case plat::net::kErrTimedOut:
      timed_out_ = true;
      failure_ = "Connection Timed out";
      LogSocketError(err);
      break;
    case plat::net::kErrHostNotFound:
    case plat::net::kErrTryAgain:
    case plat::net::kErrNoRecovery:
    case plat::net::kErrNoData:
      failure_ = "Host Lookup Failed";
      LogSocketError(err);
      break;
    default:
      failure_ = "Connection Failed";
      LogSocketError(err);
      break;
  }
  return false;
}

// One receive attempt. A close by the server and a socket error both close the connection and
// report it; only the error is logged with its number.
TOrvaneSock::ReadResult TOrvaneSock::ReadAvailable(std::string& into) {
  int err = 0;
  switch (ReceiveBytes(into, &err)) {
    case plat::net::TcpSocket::RecvStatus::kData:
      return ReadResult::kData;
    case plat::net::TcpSocket::RecvStatus::kWouldBlock:
      return ReadResult::kNothing;
    case plat::net::TcpSocket::RecvStatus::kClosed:
      failure_ = "Connection closed";
      CloseAndReport();
      return ReadResult::kFailed;
    case plat::net::TcpSocket::RecvStatus::kError:
    default:
      failure_ = "Connection closed";
      LogSocketError(err);
      CloseAndReport();
      return ReadResult::kFailed;
  }
}

bool TOrvaneSock::ReadLine(std::string& line) {
  line.clear();
  if (!Connected()) {
    failure_ = "Not connected";
    return false;
  }
  // A line that has already arrived is handed out without reading the clock.
  if (std::size_t lf = ReceiveBuffer.find('\n'); lf != std::string::npos) {
    ReceiveBuffer.TakeFront(lf + 1, line);
    return true;
  }
  // The deadline is fixed once per call: a line that arrives a few bytes at a time still fails
  // after TimeOut in total, e.g. 30000 ms, not 30000 ms per wait.
  const bool unlimited = TimeOut < 0;
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(unlimited ? 0 : TimeOut);
  for (;;) {
    std::size_t lf = ReceiveBuffer.find('\n');
    if (lf != std::string::npos) {
      ReceiveBuffer.TakeFront(lf + 1, line);
      return true;
    }
    if (Aborted()) return MeetAbort("Socket readln aborted");
    // Bytes already in the buffer were searched without finding an LF, so only the newly appended
    // part is searched.
    std::size_t scanned = ReceiveBuffer.size();
    ReadResult r = ReadAvailable(ReceiveBuffer.AppendTarget());
    if (r == ReadResult::kFailed) return false;
    if (r == ReadResult::kData && ReceiveBuffer.find('\n', scanned) != std::string::npos) continue;
    // Checked only when no line end has come; the bytes stay in ReceiveBuffer for the caller.
    if (ReceiveBuffer.size() > kMaxLineLength) {  // still no line end
      failure_ = "Line too long";
      return false;
    }
    int left = RemainingMs(unlimited, end);
    if (left == 0) {
      failure_ = "Read Timed out";
      return false;
    }
    // After a read that brought data, another read is tried before waiting.
    if (r == ReadResult::kData) continue;  // read on before waiting
    switch (socket_.WaitReadable(left, &abort_)) {
      case plat::net::WaitResult::kReady:
      // On a wait time-out the next pass reads once more, and RemainingMs then reports 0.
      case plat::net::WaitResult::kTimedOut:  // the next pass decides
        break;
      case plat::net::WaitResult::kWoken:
        return MeetAbort("Socket readln aborted");
      case plat::net::WaitResult::kError:
        failure_ = "Not connected";
        return false;
    }
  }
}

bool TOrvaneSock::ReadData(std::string& data) {
  data.clear();
  if (!Connected()) {
    failure_ = "Not connected";
    return false;
  }
  // Buffered bytes are handed out at once, partial lines included, without touching the socket.
  if (!ReceiveBuffer.empty()) {
    ReceiveBuffer.TakeAll(data);
    return true;
  }
  const bool unlimited = TimeOut < 0;
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(unlimited ? 0 : TimeOut);
  for (;;) {
    if (Aborted()) return MeetAbort("Socket send aborted");  // the base's word for a plain read
    // Unlike ReadLine, the first non-empty receive ends the call, whatever it holds.
    ReadResult r = ReadAvailable(data);
    if (r == ReadResult::kData) return true;
    if (r == ReadResult::kFailed) {
      data.clear();
      return false;
    }
    int left = RemainingMs(unlimited, end);
    if (left == 0) {
      failure_ = "Read Timed out";
      return false;
    }
    switch (socket_.WaitReadable(left, &abort_)) {
      case plat::net::WaitResult::kReady:
      case plat::net::WaitResult::kTimedOut:
        break;
      case plat::net::WaitResult::kWoken:
        return MeetAbort("Socket send aborted");
      case plat::net::WaitResult::kError:
        failure_ = "Not connected";
        return false;
    }
  }
}

// The same deadline loop as ReadData, but appending to ReceiveBuffer so SkipBlock can rescan it;
// one arrival ends it.
bool TOrvaneSock::ReceiveMore(const char* abort_failure) {
  const bool unlimited = TimeOut < 0;
  const Clock::time_point end = Clock::now() + std::chrono::milliseconds(unlimited ? 0 : TimeOut);
  for (;;) {
    if (Aborted()) return MeetAbort(abort_failure);
    ReadResult r = ReadAvailable(ReceiveBuffer.AppendTarget());
    if (r == ReadResult::kData) return true;
    if (r == ReadResult::kFailed) return false;
    int left = RemainingMs(unlimited, end);
    if (left == 0) {
      failure_ = "Read Timed out";
      return false;
    }
    switch (socket_.WaitReadable(left, &abort_)) {
      case plat::net::WaitResult::kReady:
      case plat::net::WaitResult::kTimedOut:
        break;
      case plat::net::WaitResult::kWoken:
        return MeetAbort(abort_failure);
      case plat::net::WaitResult::kError:
        failure_ = "Not connected";
        return false;
    }
  }
}

bool TOrvaneSock::SkipBlock() {
  // The longest start of a line that may still become the "." line (".\r").
  constexpr std::size_t kLongestEndStart = 2;
  // line_start must survive refills: when a long line is dropped in pieces, its later pieces must
  // not be taken as a new line that could be ".".
  bool line_start = true;  // the first pending byte begins a line
  for (;;) {
    const std::string_view pending = ReceiveBuffer.View();
    std::size_t pos = 0;
    for (std::size_t lf; (lf = pending.find('\n', pos)) != std::string_view::npos; pos = lf + 1) {
      if (line_start) {
        const std::string_view line = pending.substr(pos, lf + 1 - pos);
        // Exact comparison, so a dot-stuffed "..\r\n" does not end the block.
        if (line == ".\n" || line == ".\r\n") {
          ReceiveBuffer.DropFront(lf + 1);
          return true;
        }
      }
      line_start = true;
    }
    // What is left is the start of a line whose end has not arrived.
    const std::size_t partial = pending.size() - pos;
    // A short unfinished line start such as ".\r" is kept, since the next bytes may complete
    // ".\r\n". A longer one such as "abc" cannot become the end line, so it is dropped and the
    // rest of that line is not treated as a line start.
    if (line_start && partial <= kLongestEndStart) {
      ReceiveBuffer.DropFront(pos);
    } else {
      ReceiveBuffer.DropFront(pending.size());
      if (partial > 0) line_start = false;
    }
    if (!ReceiveMore("Socket readln aborted")) return false;
  }
}

bool TOrvaneSock::SendAhead(const std::string& command, bool block) {
  if (!Connected()) {
    failure_ = "Not connected";
    return false;
  }
  // 65536 - 3 = 65533 characters, so the line with CR LF fits the data buffer; the queue records
  // the command uncut.
  std::string out = command.substr(0, std::min(command.size(), kDataBufferSize - 3));
  out += "\r\n";
  if (!SendBytes(out)) return false;
  // Queued only after a successful send, so a failed send owes no reply.
  ahead_.push_back({command, block});
  return true;
}

std::string TOrvaneSock::NextPending() const {
  return ahead_.empty() ? std::string() : ahead_.front().command;
}

bool TOrvaneSock::IsPending(const std::string& command) const {
  return std::any_of(ahead_.begin(), ahead_.end(),
                     [&](const Ahead& a) { return a.command == command; });
}

void TOrvaneSock::ReadReply(std::string& reply) { ReadOwedReply(reply, true); }

void TOrvaneSock::TakeReply(std::string& reply) { ReadOwedReply(reply, false); }

void TOrvaneSock::ReadOwedReply(std::string& reply, bool log) {
  reply.clear();
  if (ahead_.empty()) {
    failure_ = "No reply owed";
    return;
  }
  // Popped before anything can fail, so a reply that never arrives still counts as read and later
  // replies keep their turn.
  const Ahead next = std::move(ahead_.front());
  ahead_.pop_front();
  if (!Connected()) {
    failure_ = "Not connected";
    return;
  }
  // As SendCommand: a server that has closed since the last exchange gets
  // no line in the log.
  if (ReceiveBuffer.find('\n') == std::string::npos && ClosedSinceLastExchange()) return;
  if (log) LogCommand(next.command);
  if (ReadLine(reply) && log) Log(std::string(orvane::strings::Trim(reply)));
}

void TOrvaneSock::LogExchange(const std::string& command, const std::string& reply) {
  LogCommand(command);
  if (!reply.empty()) Log(std::string(orvane::strings::Trim(reply)));
}

bool TOrvaneSock::SkipReply(std::string* status) {
  if (status != nullptr) status->clear();
  // Nothing owed counts as success.
  if (ahead_.empty()) return true;
  const Ahead next = std::move(ahead_.front());
  ahead_.pop_front();
  std::string line;
  if (!ReadLine(line)) return false;
  if (status != nullptr) *status = line;
  // ReadLine succeeded, so line holds at least the LF and line[0] exists. Only a 2xx to a block
  // command carries a block: "430" to ARTICLE has none.
  if (!next.block || line[0] != '2') return true;
  return SkipBlock();
}

bool TOrvaneSock::ClosedSinceLastExchange() {
  // A read that finds nothing costs no more than asking whether there is
  // something; one that finds bytes keeps them.
  return ReadAvailable(ReceiveBuffer.AppendTarget()) == ReadResult::kFailed;
}

void TOrvaneSock::LogCommand(const std::string& command) {
  // A match anywhere in the line hides the whole line, password included.
  if (command.find("AUTHINFO PASS") != std::string::npos) {
    Log("AUTHINFO PASS ********");
  } else {
    Log(command);
  }
}

// The send path of SendCommand and SendData: the connection is open.
bool TOrvaneSock::SendBytes(std::string_view bytes) {
  // The flag is only tested here, not cleared: only reads clear it, so every send keeps failing
  // until one does.
  if (Aborted()) {
    failure_ = "Socket send aborted";
    return false;
  }
  const int timeout = TimeOut < 0 ? -1 : TimeOut;
  int err =
      tls_ ? tls_->SendAll(bytes, timeout, &abort_) : socket_.SendAll(bytes, timeout, &abort_);
  if (err == plat::net::kErrInterrupted) {
    failure_ = "Socket send aborted";
    return false;
  }
  // Unlike a socket error, a send time-out leaves the connection open.
  if (err == plat::net::kErrTimedOut) {
    failure_ = "Socket send timed out";
    return false;
  }
  if (err != 0) {
    failure_ = "Connection closed";
    LogSocketError(err);
    CloseAndReport();
    return false;
  }
  return true;
}

void TOrvaneSock::SendCommand(const std::string& command, std::string& reply) {
  reply.clear();
  if (!Connected()) {
    failure_ = "Not connected";
    return;
  }
  // The replies of commands sent ahead come first: nobody wants them now.
  while (!ahead_.empty()) {
    // Once one owed reply fails, later lines cannot be matched to their commands, so the
    // connection is given up.
    if (!SkipReply()) {
      failure_ = "Replies out of step";
      CloseAndReport();
      return;
    }
  }
  // The server may have closed (or reset) the connection since the last
  // exchange: the connected flag follows the socket, so nothing is sent then.
  // Bytes that are waiting go to ReceiveBuffer, where the next read finds them.
  if (ClosedSinceLastExchange()) return;
  LogCommand(command);
  // One write through the data buffer: the line with CR LF must fit it.
  std::string out = command.substr(0, std::min(command.size(), kDataBufferSize - 3));
  out += "\r\n";
  if (!SendBytes(out)) return;
  // reply keeps its CR LF; only the logged copy is trimmed. When ReadLine fails, reply is empty
  // because ReadLine cleared it.
  if (ReadLine(reply)) Log(std::string(orvane::strings::Trim(reply)));
}

std::string TOrvaneSock::SendCommand(const std::string& command) {
  std::string reply;
  SendCommand(command, reply);
  return reply;
}

bool TOrvaneSock::SendData(std::string_view bytes) {
  if (!Connected()) {
    failure_ = "Not connected";
    return false;
  }
  return SendBytes(bytes);
}

bool TOrvaneSock::Login() {
  if (!Connect()) return false;
  auto fail = [this] {
    CloseAndReport();
    return false;
  };
  std::string reply;
  // Skips greeting lines that are neither 2xx nor 5xx. reply[0] exists because ReadLine succeeded.
  while (reply.empty() || reply[0] != '2') {
    if (!ReadLine(reply)) return fail();
    Log(WithoutLineEnd(reply));
    if (reply[0] == '5') return fail();
  }
  // Connect may already have encrypted the connection (port 563 or kTls). NegotiateStartTls closes
  // the connection itself on failure, hence no fail().
  if (Security == TNntpSecurity::kStartTls && !Encrypted() && !NegotiateStartTls()) return false;
  // The reply is not examined; a server that closes here makes the final Connected() check fail.
  SendCommand("MODE READER", reply);
  if (!UserName.empty()) {
    // AUTHINFO USER: 381 asks for the password; 281 means the user is
    // accepted without one; anything else refuses the login.
    SendCommand("AUTHINFO USER " + UserName, reply);
    if (reply.empty() || (reply[0] != '3' && reply[0] != '2')) return fail();
    if (reply[0] == '3') {
      SendCommand("AUTHINFO PASS " + Password, reply);
      if (reply.empty() || reply[0] != '2') return fail();
    }
    // A logged-in client may see other capabilities.
    ForgetCapabilities();
  }
  return Connected();
}

plat::net::TcpSocket::RecvStatus TOrvaneSock::ReceiveBytes(std::string& into, int* error) {
  return tls_ ? tls_->Receive(into, kMaxReadSize, error)
              : socket_.Receive(into, kMaxReadSize, error);
}

// The fingerprint is kept even when the handshake fails, so an untrusted certificate can be named
// for the user to accept.
bool TOrvaneSock::StartTls() {
  tls_ = std::make_unique<plat::net::TlsClient>(socket_);
  const int err = tls_->Handshake(Host, TrustedCertificate, TimeOut, &abort_);
  fingerprint_ = tls_->Fingerprint();
  if (err == 0) {
    // Capabilities listed before encryption may differ, so they are asked for again.
    ForgetCapabilities();
    Log("--- TLS with " + Host + ":" + std::to_string(Port) + ", certificate SHA-256 " +
        fingerprint_);
    return true;
  }
  const std::string problem = tls_->Problem();
  // tls_ is dropped first, so CloseAndReport below closes only the plain socket.
  tls_.reset();
  last_error_ = err;
  switch (err) {
    case plat::net::kErrTlsUntrusted:
      tls_failure_ = "TLS certificate of " + Host + " is not trusted (" + problem +
                     "): SHA-256 fingerprint " + fingerprint_;
      break;
    case plat::net::kErrTlsFailed:
      tls_failure_ = "TLS handshake with " + Host + " failed (" + problem + ")";
      break;
    case plat::net::kErrInterrupted:
      tls_failure_ = "TLS handshake with " + Host + " cancelled";
      break;
    case plat::net::kErrTimedOut:
      tls_failure_ = "TLS handshake with " + Host + " timed out";
      break;
    default:
      tls_failure_ =
          "TLS handshake with " + Host + " failed (" + plat::net::ErrorMessage(err) + ")";
      break;
  }
  failure_ = tls_failure_;
  Log("!!! " + tls_failure_);
  CloseAndReport();
  return false;
}

bool TOrvaneSock::NegotiateStartTls() {
  const auto refuse = [this](const std::string& why) {
    tls_failure_ = "STARTTLS with " + Host + " failed (" + why + ")";
    failure_ = tls_failure_;
    Log("!!! " + tls_failure_);
    CloseAndReport();
    return false;
  };
  // HasCapability may send CAPABILITIES here; a connection lost during that exchange gets its own
  // reason.
  if (!HasCapability("STARTTLS")) {
    return refuse(Connected() ? "the server does not offer it" : "connection closed");
  }
  std::string reply;
  SendCommand("STARTTLS", reply);
  // compare on an empty reply is non-zero, so a missing reply is refused as well.
  if (reply.compare(0, 3, kStartTlsReady) != 0) {
    return refuse(reply.empty() ? "no reply" : "the server answered " + WithoutLineEnd(reply));
  }
  // Bytes that came after the reply were sent in plain text before the
  // handshake: they must not pass for the server's encrypted answers.
  if (!ReceiveBuffer.empty()) return refuse("plain text after the server's reply");
  return StartTls();
}

void TOrvaneSock::ForgetCapabilities() {
  capabilities_.clear();
  capabilities_known_ = false;
}

bool TOrvaneSock::HasCapability(std::string_view label) {
  if (!capabilities_known_ && Connected()) {
    // Marked known before asking, so a server that answers with something other than 101, or a
    // failed exchange, is not asked again on this connection.
    capabilities_known_ = true;
    std::string reply;
    SendCommand("CAPABILITIES", reply);
    if (reply.compare(0, 3, kCapabilityList) == 0) {
      std::string line;
      while (ReadLine(line)) {
        const std::string text(orvane::strings::Trim(line));
        if (text == ".") break;
        // Only the first word is kept, lower-cased: "OVER MSGID" gives "over".
        capabilities_.push_back(orvane::strings::Lower(text.substr(0, text.find(' '))));
      }
    }
  }
  const std::string wanted = orvane::strings::Lower(label);
  return std::find(capabilities_.begin(), capabilities_.end(), wanted) != capabilities_.end();
}

bool TOrvaneSock::UseOverInstead() {
  // A second call returns false even when OVER was chosen earlier; OverviewCommand holds the
  // choice.
  if (overview_chosen_) return false;
  overview_chosen_ = true;
  if (!HasCapability("OVER")) {
    Log("--- XOVER refused, OVER not offered");
    return false;
  }
  overview_command_ = "OVER";
  Log("--- XOVER refused, using OVER");
  return true;
}

void TOrvaneSock::Quit() {
  if (!Connected()) return;
  std::string reply;
  // SendCommand would first wait for every owed reply, so QUIT is written directly, its failure
  // ignored, and the connection closed without reading.
  if (!ahead_.empty()) {
    constexpr std::string_view kQuit = "QUIT";
    LogCommand(std::string(kQuit));
    SendBytes(std::string(kQuit) + "\r\n");
    if (Connected()) Disconnect();
    if (Connected()) Cancel();
    return;
  }
  // Logs QUIT and its reply; the reply is not examined before closing.
  SendCommand("QUIT", reply);
  if (Connected()) Disconnect();
  if (Connected()) Cancel();
}
