// The stand-in host: creates its parts, wires them and runs the
// user-interface thread's message loop.
//
// Parts (each in its own file):
//   MainWindow      the main window, its children, the plug-in's menu commands
//   HostMenus       the main menu bar, the context menus, the composer's menus
//   FolderView      folder tree and message list: the current selection
//   FolderTree      the folder tree's label edit: new folders the plug-in makes
//   ComposeWindows  the compose windows and their commands
//   MessageBoxes    answering the process's message boxes
//   Poller          the POP3 poll of a mailbox
//   PluginLink      the plug-in library and its VMC_ callbacks
//   HostMemory      the texts the host returns, the blocks the plug-in asks for
//   host_registry   the host's registry values
//   CommandReader   standard input's lines, run by the command table
// The VMA_ functions (host_api.cc) reach the parts through Host::Instance.
//
// Threads: everything runs on the user-interface thread (the one that calls
// Start and Run) except the input reader, which hands lines to the command
// reader, and the poll worker. The current selection is also read by the
// plug-in's gateway thread and is guarded by a lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/types.h"
#include "standin/command_reader.h"
#include "standin/compose_windows.h"
#include "standin/data_folder.h"
#include "standin/folder_tree.h"
#include "standin/folder_view.h"
#include "standin/host_memory.h"
#include "standin/host_menus.h"
#include "standin/main_window.h"
#include "standin/message_boxes.h"
#include "standin/message_view.h"
#include "standin/output.h"
#include "standin/plugin_link.h"
#include "standin/poller.h"
#include "standin/status.h"

namespace standin {

class Host {
 public:
  struct Options {
    std::string dataFolder;
    std::string pluginPath;  // empty: run without a plug-in
  };

  Host(Options options, Output* output);
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // The host of this process while one exists (the VMA_ exports use it).
  static Host* Instance();

  // Creates the windows, loads the plug-in and calls VMC_OnStart. Prints
  // "ready" when done.
  Status Start();

  // Runs the message loop until quit, then stops the poll, calls VMC_OnExit,
  // destroys the windows and prints "bye". Returns the exit code.
  int Run();

  // Any thread: queues one input line for the user-interface thread.
  void PostInput(std::string line) { reader_.PostLine(std::move(line)); }
  // Any thread (a stop signal): ends the host at once, aborting a running
  // poll.
  void PostAbort() { reader_.PostAbort(); }

  // "quit": later lines are ignored; the loop ends once a running poll has
  // finished.
  void Quit();

  // VMA_Command: the host's commands by name ("Compose", "Reply",
  // "ReceiveNew", "FilteringMgr"), reported as "command NAME"; "ReceiveNew"
  // also polls the current mailbox; "Compose" opens a compose window (mode
  // 0) and "Reply" one answering the current mail (mode 5), as "compose"
  // does, once the plug-in's call has returned. False for another name, and
  // "Reply" without a current mail.
  bool RunHostCommand(const std::string& name);

  // The data folder's "temp" folder (created when missing), and a fresh file
  // name in it with the extension's letters and digits ("tmp" when none).
  std::string TempFolder() const;
  std::string NewTempFileName(const std::string& extension);

  const DataFolder& data() const { return data_; }
  Output& output() { return *output_; }
  MainWindow& mainWindow() { return mainWindow_; }
  FolderView& view() { return view_; }
  ComposeWindows& composes() { return composes_; }
  MessageBoxes& boxes() { return boxes_; }
  Poller& poller() { return poller_; }
  PluginLink& plugin() { return plugin_; }
  HostMemory& memory() { return memory_; }
  HostMenus& menus() { return menus_; }
  MessageView& messageView() { return messageView_; }

  // "hostcmd ID": posts WM_COMMAND ID (0xHEX or decimal) to the main window
  // through its message queue, as the host's menu would.
  void PostHostCommand(const std::string& id);
  // "select mails ID ID ...": the first becomes the current mail, the others
  // (of its folder) are selected with it.
  void SelectMails(const std::string& ids);
  // "preferences": VMC_OnPlugInSetup with the main window.
  void Preferences();

 private:
  Options options_;
  Output* output_;
  DataFolder data_;
  MainWindow mainWindow_;
  FolderView view_;
  FolderTree folderTree_;
  PluginLink plugin_;
  MessageBoxes boxes_;
  ComposeWindows composes_;
  Poller poller_;
  CommandReader reader_;
  HostMemory memory_;
  HostMenus menus_;
  MessageView messageView_;
  std::uint32_t composeMessage_ = 0;  // opens a compose window for VMA_Command
  unsigned tempCounter_ = 0;
};

}  // namespace standin
