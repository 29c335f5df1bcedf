// THostAccess: what the mailbox and folder look-ups ask of the host.
//
// The look-ups read the host's files themselves; for everything else they go
// through these callables, which the plug-in binds to the host's functions
// (plugin/frame/host_access_binding.h) and tests bind to a fake host. A
// callable left empty behaves as a host that has nothing: empty texts, false
// results, nothing shown.
#pragma once

#include <functional>
#include <string>

namespace orvane {

struct THostAccess {
  // The host's data folder; ends with the path separator.
  std::function<std::string()> dataFolder;
  // The current mailbox / folder, relative to the data folder, ending with
  // the separator.
  std::function<std::string()> currentMailbox;
  std::function<std::string()> currentFolder;
  // Makes a mailbox current; true when it exists.
  std::function<bool(const std::string& mailbox)> setCurrentMailbox;
  // Has the message list show the mailbox just made current (the host's
  // refresh timer message, sent synchronously).
  std::function<void()> showCurrentMailbox;
  // Shows a text in the host's status bar.
  std::function<void(const std::string& text)> setMessageText;
  // Selects a mail (folder identifier + "?" + key); true when it exists.
  std::function<bool(const std::string& mail)> setCurrentMail;
  // The header block of a mail; empty when there is none.
  std::function<std::string(const std::string& mail)> header;

  std::string DataFolder() const { return dataFolder ? dataFolder() : std::string(); }
  std::string CurrentMailbox() const { return currentMailbox ? currentMailbox() : std::string(); }
  std::string CurrentFolder() const { return currentFolder ? currentFolder() : std::string(); }
  bool SetCurrentMailbox(const std::string& mailbox) const {
    return setCurrentMailbox && setCurrentMailbox(mailbox);
  }
  void ShowCurrentMailbox() const {
    if (showCurrentMailbox) showCurrentMailbox();
  }
  void SetMessageText(const std::string& text) const {
    if (setMessageText) setMessageText(text);
  }
  bool SetCurrentMail(const std::string& mail) const {
    return setCurrentMail && setCurrentMail(mail);
  }
  std::string Header(const std::string& mail) const {
    return header ? header(mail) : std::string();
  }
};

}  // namespace orvane
