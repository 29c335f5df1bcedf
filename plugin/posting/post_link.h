// TPostLink: the NNTP conversation the post thread drives: log in, one
// command and its reply line at a time, and the raw bytes of an article.
//
// One thread uses a link; only Cancel may be called from another thread.
// Nothing is thrown: failures are false results or empty replies.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace orvane::posting {

class TPostLink {
 public:
  virtual ~TPostLink() = default;

  // Connects, reads the greeting, sends MODE READER and, with a user name,
  // AUTHINFO USER / PASS. True when logged in.
  virtual bool Login() = 0;

  // Sends one command line (no line end) and returns the first reply line
  // with its line end; empty when nothing was sent or no reply came.
  virtual std::string SendCommand(const std::string& command) = 0;

  // Sends bytes unchanged. False when the connection failed or was cancelled.
  virtual bool SendData(std::string_view bytes) = 0;

  // Says QUIT when connected and closes.
  virtual void Quit() = 0;

  // Ends a wait of another thread's call within milliseconds.
  virtual void Cancel() = 0;

  // Why the last operation failed, in the link's words; "" when it did not.
  virtual std::string LastFailure() const = 0;
};

}  // namespace orvane::posting
