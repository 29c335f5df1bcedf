/*
 * Speaks NNTP over a plain TCP socket for posting. Login connects, reads greeting lines until a
 * 2xx, then sends MODE READER and, with a user name, AUTHINFO; SendCommand writes one line and
 * reads one reply line; SendData writes raw bytes. Received bytes collect in buffer_, and ReadLine
 * hands them out one LF-ended line at a time. Each failure leaves its text in failure_ for
 * LastFailure, and connection errors close the socket. Cancel sets a wake signal that the connect,
 * send and read waits watch, so another thread can interrupt them.
 */
#include "plugin/posting/nntp_post_link.h"

#include <utility>

#include "plugin/posting/text_util.h"

namespace orvane::posting {
namespace {

// Longest reply line accepted; a server that sends more without a line end
// is not speaking NNTP.
constexpr std::size_t kMaxLine = 16384;

}  // namespace

TNntpPostLink::TNntpPostLink(TNntpAccount account, LogSink log)
    : account_(std::move(account)), log_(std::move(log)) {}

TNntpPostLink::~TNntpPostLink() { socket_.Close(); }

void TNntpPostLink::Log(const std::string& line) {
  if (log_) log_(line);
}

void TNntpPostLink::Fail(const std::string& why) {
  failure_ = why;
  Log("!!! " + why);
}

// Clearing the buffer keeps unread bytes of a dropped connection out of the next one; the
// disconnect line is logged only when a socket was actually open.
void TNntpPostLink::Close() {
  if (!socket_.IsOpen()) return;
  socket_.Close();
  buffer_.clear();
  Log("--- Disconnect to " + account_.host + ":" + std::to_string(account_.port));
}

void TNntpPostLink::Cancel() { cancel_.Set(); }

// The returned line keeps its LF (and any CR), so callers trim it before logging or storing it.
bool TNntpPostLink::ReadLine(std::string& line) {
  line.clear();
  while (true) {
    std::size_t lf = buffer_.find('\n');
    if (lf != std::string::npos) {
      line = buffer_.substr(0, lf + 1);
      buffer_.erase(0, lf + 1);
      return true;
    }
    // Checked only while no LF is buffered, so the buffer can grow past kMaxLine by up to one
    // receive before this fires.
    if (buffer_.size() > kMaxLine) {
      Fail("Line too long");
      return false;
    }
    switch (socket_.WaitReadable(account_.timeoutMs, &cancel_)) {
      case plat::net::WaitResult::kReady:
        break;
      // Woken by Cancel: the failure text is set without a "!!! " log line.
      case plat::net::WaitResult::kWoken:
        failure_ = "Socket readln aborted";
        return false;
      // Any other wait result is treated as a time-out.
      default:
        Fail("Read Timed out");
        return false;
    }
    int error = 0;
    switch (socket_.Receive(buffer_, 65536, &error)) {
      case plat::net::TcpSocket::RecvStatus::kData:
      // A receive that would block simply goes back to waiting.
      case plat::net::TcpSocket::RecvStatus::kWouldBlock:
        break;
      case plat::net::TcpSocket::RecvStatus::kClosed:
        Fail("Connection closed");
        Close();
        return false;
      case plat::net::TcpSocket::RecvStatus::kError:
        Fail("Connection failed (" + std::to_string(error) + ")");
        Close();
        return false;
    }
  }
}

bool TNntpPostLink::Login() {
  failure_.clear();
  // A link that is already connected reports success without a new greeting or login.
  if (socket_.IsOpen()) return true;
  int error = socket_.Connect(account_.host, account_.port, account_.timeoutMs, &cancel_);
  if (error != 0) {
    Fail("Connection to " + account_.host + ":" + std::to_string(account_.port) + " failed (" +
         std::to_string(error) + ")");
    return false;
  }
  Log("--- Connect to " + account_.host + ":" + std::to_string(account_.port));
  std::string line;
  while (true) {
    if (!ReadLine(line)) {
      Close();
      return false;
    }
    Log(Trim(line));
    // ReadLine always returns at least the LF, so line[0] exists; lines starting with other digits
    // are logged and skipped.
    if (line[0] == '2') break;
    if (line[0] == '4' || line[0] == '5') {
      failure_ = Trim(line);
      Close();
      return false;
    }
  }
  // The MODE READER reply is ignored; only a send or read failure that closed the socket shows up,
  // through the IsOpen check at the end.
  SendCommand("MODE READER");
  if (!account_.userName.empty()) {
    std::string reply = SendCommand("AUTHINFO USER " + account_.userName);
    // An empty reply means SendCommand already set failure_, so only a real server reply
    // overwrites it.
    if (reply.empty() || reply[0] != '3') {
      if (!reply.empty()) failure_ = Trim(reply);
      Close();
      return false;
    }
    reply = SendCommand("AUTHINFO PASS " + account_.password);
    if (reply.empty() || reply[0] != '2') {
      if (!reply.empty()) failure_ = Trim(reply);
      Close();
      return false;
    }
  }
  return socket_.IsOpen();
}

std::string TNntpPostLink::SendCommand(const std::string& command) {
  if (!socket_.IsOpen()) {
    failure_ = "Not connected";
    return {};
  }
  // The password is masked in the log whatever the case of the command.
  Log(StartsWithNoCase(command, "AUTHINFO PASS") ? "AUTHINFO PASS ********" : command);
  int error = socket_.SendAll(command + "\r\n", account_.timeoutMs, &cancel_);
  if (error != 0) {
    Fail("Send failed (" + std::to_string(error) + ")");
    Close();
    return {};
  }
  std::string reply;
  if (!ReadLine(reply)) return {};
  Log(Trim(reply));
  return reply;
}

bool TNntpPostLink::SendData(std::string_view bytes) {
  if (!socket_.IsOpen()) {
    failure_ = "Not connected";
    return false;
  }
  int error = socket_.SendAll(bytes, account_.timeoutMs, &cancel_);
  if (error == 0) return true;
  Fail(error == plat::net::kErrInterrupted ? "Socket send aborted"
                                           : "Send failed (" + std::to_string(error) + ")");
  Close();
  return false;
}

void TNntpPostLink::Quit() {
  if (!socket_.IsOpen()) return;
  // The QUIT reply is not checked; Close does nothing if a failed QUIT already closed the socket.
  SendCommand("QUIT");
  Close();
}

}  // namespace orvane::posting
