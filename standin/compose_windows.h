// The host's compose windows: opening them (for a "mailto:" link of the
// plug-in, or for the "compose" command), the commands that act on the
// current one (the newest still open) and sending.
//
//   compose window=0xW url=URL                VMA_ComposeMail opened a window
//   compose window=0xW mode=M parent=MAILID   "compose" opened a window
//   composeready window=0xW                   VMC_OnOpenCompose has returned
//   header NAME=VALUE | header NAME absent    answer to "header NAME"
//   pressed N window=0xW                      a header button press was handled
//   outbox window=0xW                         VMC_OnOutgoing has returned
//   mailed MAILID                             a sent message went as mail
//   closed window=0xW                         a window closed after sending
//   sent result=R                             VMC_OnSend returned R
// A command on the current window finds none: "error no compose window is
// open".
//
// User-interface thread only. The plug-in may pump messages inside its
// callbacks, so a window is looked up again after each of them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/types.h"
#include "standin/compose_window.h"
#include "standin/data_folder.h"
#include "standin/folder_view.h"
#include "standin/main_window.h"
#include "standin/output.h"
#include "standin/plugin_link.h"

namespace standin {

class ComposeWindows {
 public:
  ComposeWindows(Output* output, const DataFolder* data, const FolderView* view, PluginLink* plugin,
                 MainWindow* mainWindow);
  ComposeWindows(const ComposeWindows&) = delete;
  ComposeWindows& operator=(const ComposeWindows&) = delete;

  // Registers the main window's message that sets up a window opened for the
  // plug-in; call once the main window exists.
  void Attach();

  // Gives each new window its menu bar (the host's menus); set before a
  // window opens.
  void SetMenuBuilder(std::function<void(plat::WindowHandle)> build) {
    buildMenu_ = std::move(build);
  }
  // The front (last opened) window; 0 when none is open.
  plat::WindowHandle FrontWindow() const {
    return windows_.empty() ? 0 : windows_.back()->window();
  }

  // Closes every window (before the plug-in goes: it may have hooked them).
  void CloseAll();

  // VMA_ComposeMail: opens a window (mode 0) addressed to the "mailto:"
  // link's recipient; VMC_OnOpenCompose follows from the message loop.
  // Returns the window, 0 on failure.
  plat::WindowHandle OpenForLink(const std::string& url);
  // The message of an open compose window; null for another window.
  std::string* Source(plat::WindowHandle window);

  // "compose MODE [PARENT-MAIL]": opens a window, answering the stored
  // parent mail when one is given, and calls VMC_OnOpenCompose.
  void OpenForCommand(int mode, const std::string& parent);

  // The commands on the current window.
  // "header NAME" (no value) reports a header; "header NAME: VALUE" sets it.
  void Header(const std::string& name, const std::optional<std::string>& value);
  // "body TEXT" / "bodyfile PATH": replaces the body.
  void Body(const std::string& text);
  void BodyFile(const std::string& path);
  // "press N": presses header button N (1 To, 2 Cc, 3 Bcc).
  void Press(int button);
  // "outbox": VMC_OnOutgoing (mode 0).
  void Outbox();
  // "send": completes the message (Date, Message-Id) and calls VMC_OnSend:
  // 0 keeps it as mail in the "!sent" folder of the mailbox that was current
  // when the window opened and closes the window; -2 (posted) closes it; -1
  // leaves it open.
  void Send();

 private:
  ComposeWindow* Add(int mode, std::string text);
  ComposeWindow* Find(plat::WindowHandle window);
  // The current window; reports the error when none is open.
  ComposeWindow* Current();
  void Close(ComposeWindow* compose);
  void SetUp(plat::WindowHandle window);
  std::string NewMessageId();

  Output* output_;
  const DataFolder* data_;
  const FolderView* view_;
  PluginLink* plugin_;
  MainWindow* mainWindow_;
  std::uint32_t setUpMessage_ = 0;
  std::vector<std::unique_ptr<ComposeWindow>> windows_;  // in opening order
  unsigned messageIdCounter_ = 0;
  std::function<void(plat::WindowHandle)> buildMenu_;
};

}  // namespace standin
