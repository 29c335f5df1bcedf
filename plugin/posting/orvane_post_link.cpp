#include "plugin/posting/orvane_post_link.h"

#include <utility>

#include "plugin/nntp/server_security.h"

namespace orvane::posting {

TOrvanePostLink::TOrvanePostLink(const TNntpAccount& account, LogSink log) : log_(std::move(log)) {
  sock_.Host = account.host;
  sock_.Port = account.port;
  sock_.TimeOut = account.timeoutMs;
  sock_.UserName = account.userName;
  sock_.Password = account.password;
  ApplyServerSecurity(sock_);
  sock_.OnLogOutput = [this](const std::string& line) { OnSockLine(line); };
}

void TOrvanePostLink::OnSockLine(const std::string& line) {
  if (line.starts_with("!!! ")) {
    errorLogged_ = true;
  } else if (!line.starts_with("--- ")) {
    lastLine_ = line;
  }
  if (log_) log_(line);
}

void TOrvanePostLink::BeginOperation() {
  errorLogged_ = false;
  failure_.clear();
}

void TOrvanePostLink::Failed() {
  failure_ = sock_.LastFailure();
  if (cancelled_ || errorLogged_ || failure_.empty() || failure_ == "Not connected") return;
  if (log_) log_("!!! " + failure_);
}

bool TOrvanePostLink::Login() {
  BeginOperation();
  lastLine_.clear();
  if (cancelled_) {
    failure_ = "Connection Canceled";
    return false;
  }
  bool ok = sock_.Login();
  if (cancelled_) {
    sock_.Cancel();  // in case it came before the connect cleared the flag
    failure_ = "Connection Canceled";
    return false;
  }
  if (ok) return true;
  // Without a failure of its own the client stopped at a refusal: a 5xx
  // greeting or an AUTHINFO reply, the last line it logged.
  if (sock_.LastFailure().empty()) {
    failure_ = lastLine_;
    return false;
  }
  Failed();
  return false;
}

std::string TOrvanePostLink::SendCommand(const std::string& command) {
  BeginOperation();
  std::string reply = sock_.SendCommand(command);
  if (reply.empty()) Failed();
  return reply;
}

bool TOrvanePostLink::SendData(std::string_view bytes) {
  BeginOperation();
  if (sock_.SendData(bytes)) return true;
  Failed();
  return false;
}

void TOrvanePostLink::Quit() {
  // A cancelled post is being torn down: the server, which may not be
  // answering at all, is not waited for.
  if (cancelled_) {
    sock_.Disconnect();
    return;
  }
  sock_.Quit();
}

void TOrvanePostLink::Cancel() {
  cancelled_ = true;
  sock_.Cancel();
}

}  // namespace orvane::posting
