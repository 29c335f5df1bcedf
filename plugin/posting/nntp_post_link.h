// TNntpPostLink: TPostLink over a TCP connection to an NNTP server.
//
// Log lines (the log callback, called on the link's thread) follow the NNTP
// client's conventions: "--- Connect to host:port", each greeting line, each
// command as sent ("AUTHINFO PASS ********" for the password), each reply
// trimmed, "--- Disconnect to host:port", and "!!! " lines for failures.
// Article bytes are not logged.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/tcp_socket.h"
#include "platform/wake_signal.h"
#include "plugin/posting/post_link.h"

namespace orvane::posting {

struct TNntpAccount {
  std::string host;
  int port = 119;
  std::string userName;  // empty: no AUTHINFO
  std::string password;
  int timeoutMs = 30000;  // limit for connecting and for each wait for data
};

class TNntpPostLink : public TPostLink {
 public:
  using LogSink = std::function<void(const std::string& line)>;

  TNntpPostLink(TNntpAccount account, LogSink log);
  ~TNntpPostLink() override;  // closes without QUIT
  TNntpPostLink(const TNntpPostLink&) = delete;
  TNntpPostLink& operator=(const TNntpPostLink&) = delete;

  bool Login() override;
  std::string SendCommand(const std::string& command) override;
  bool SendData(std::string_view bytes) override;
  void Quit() override;
  void Cancel() override;
  std::string LastFailure() const override { return failure_; }

 private:
  bool ReadLine(std::string& line);
  void Log(const std::string& line);
  void Fail(const std::string& why);
  void Close();

  TNntpAccount account_;
  LogSink log_;
  plat::net::TcpSocket socket_;
  plat::net::WakeSignal cancel_;
  std::string buffer_;  // bytes received and not yet handed out
  std::string failure_;
};

}  // namespace orvane::posting
