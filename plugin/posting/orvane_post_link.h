// TOrvanePostLink: TPostLink over the plug-in's NNTP client, TOrvaneSock.
//
// The log callback (called on the link's thread) gets the client's lines:
// "--- Connect to host:port", each greeting line, each command as sent
// ("AUTHINFO PASS ********" for the password), each reply trimmed,
// "--- Disconnect to host:port" and "!!! " lines for socket errors. A failure
// the client does not log itself (a time-out, the server closing, an
// overlong line) adds "!!! " and its text; a cancelled operation adds nothing.
// Article bytes are not logged.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <string_view>

#include "plugin/nntp/orvanesock.h"
#include "plugin/posting/post_link.h"

namespace orvane::posting {

struct TNntpAccount {
  std::string host;
  int port = 119;
  std::string userName;  // empty: no AUTHINFO
  std::string password;
  int timeoutMs = 30000;  // limit for connecting and for each wait for data
};

class TOrvanePostLink : public TPostLink {
 public:
  using LogSink = std::function<void(const std::string& line)>;

  TOrvanePostLink(const TNntpAccount& account, LogSink log);
  ~TOrvanePostLink() override = default;  // closes without QUIT
  TOrvanePostLink(const TOrvanePostLink&) = delete;
  TOrvanePostLink& operator=(const TOrvanePostLink&) = delete;

  // A refused login leaves the server's reply as LastFailure.
  bool Login() override;
  std::string SendCommand(const std::string& command) override;
  bool SendData(std::string_view bytes) override;
  void Quit() override;
  void Cancel() override;
  std::string LastFailure() const override { return failure_; }

 private:
  void OnSockLine(const std::string& line);
  void BeginOperation();
  void Failed();

  TOrvaneSock sock_;
  LogSink log_;
  // Cancel may come before Login: the client forgets an abort when it
  // connects, so the link keeps its own flag and passes it on again.
  std::atomic<bool> cancelled_{false};
  bool errorLogged_ = false;  // the client logged a "!!! " line in this operation
  std::string lastLine_;      // the last command or reply the client logged
  std::string failure_;
};

}  // namespace orvane::posting
