// TPostingContext: what compose set-up and posting need from the plug-in,
// gathered by the caller (the frame does it from its main object), so that
// the work itself depends on nothing process-wide.
#pragma once

#include <functional>
#include <string>

#include "platform/types.h"
#include "plugin/posting/news_host.h"

namespace orvane::posting {

// The host's progress panel in its status bar: the panel, its progress bar,
// its caption and its detail line, as the frame finds them under the host's
// main window. 0 handles (not found) are skipped.
struct TStatusPanel {
  plat::WindowHandle panel = 0;
  plat::WindowHandle progress = 0;
  plat::WindowHandle caption = 0;
  plat::WindowHandle detail = 0;
};

struct TPostingContext {
  TNewsHost* host = nullptr;     // host functions; required
  plat::WindowHandle owner = 0;  // owner of message boxes: the host's main window

  bool noDialog = false;     // plug-in "NoDialog": no information boxes at compose time
  bool noMsgId = false;      // plug-in "NoMsgId": drop Message-Id when posting
  bool hostNoMsgId = false;  // the host's "NoMsgId" is 1
  int partialSizeKb = 0;     // the host's partial size (0: no splitting)
  std::string versionText;   // plug-in version, for "X-Mailer"

  // Newsgroups chosen by a reply command for the next reply compose; read
  // once and cleared by a reply set-up. May be null.
  std::string* replyNewsgroups = nullptr;

  // Command the compose guard posts for the first header button (the
  // "Set Newsgroups" compose command); 0: none registered.
  int setNewsgroupsCommand = 0;

  TStatusPanel status;
  int timeoutMs = 30000;  // NNTP time-out
  std::string tempPath;   // the system temporary folder

  // The protocol log window (may be empty).
  std::function<void(const std::string& line)> log;
  // Stored user name and password of a server key (may be empty: none).
  std::function<void(const std::string& serverKey, std::string& user, std::string& password)>
      credentials;
};

}  // namespace orvane::posting
