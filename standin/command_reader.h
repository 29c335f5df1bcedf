// The command reader: the lines of standard input, read on the console's
// thread, reach the user-interface thread and run there by the command
// table.
//
// Each line is queued (CommandQueue) and announced by a message posted to the
// main window, so it is taken up by whatever message loop runs on the
// user-interface thread: the main loop, or a loop nested inside the host's
// work (a modal dialog, a wait while the plug-in works). The main loop hands
// the announcement to TakeUp; any other loop dispatches it to the main
// window. Which lines run inside a nested loop is the command queue's rule
// (Delivery). A dialog opening or closing (DialogWatch) and the end of a ui
// command's wait for a dialog are announced the same way.
//
// A stop request (a signal) ends the main loop at once; "quit" (and end of
// input, which posts "quit") closes the input: later lines are ignored.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

#include "platform/types.h"
#include "standin/command_queue.h"
#include "standin/main_window.h"
#include "standin/output.h"
#include "standin/ui_commands.h"

namespace standin {

class Host;

class CommandReader {
 public:
  CommandReader(Host* host, Output* output);
  CommandReader(const CommandReader&) = delete;
  CommandReader& operator=(const CommandReader&) = delete;

  // Any thread: queues a line. Lines that arrive before the main window
  // exists are announced when it does.
  void PostLine(std::string line);
  // Any thread: asks the host to end at once.
  void PostAbort();

  // User-interface thread: the main window exists; lines and stop requests
  // are announced to it from now on.
  void Attach(MainWindow* mainWindow);
  // The host is ready: lines run from now on, starting with those that
  // arrived meanwhile.
  void Open();
  // Later lines, and those still waiting, are ignored.
  void Close();
  // No more announcements to the main window (it is about to go).
  void Detach();

  // The main loop: delivers when `message` is the announcement, and says so;
  // else the loop dispatches it as usual.
  bool TakeUp(const plat::Message& message);

 private:
  void Announce();
  void OnAnnounced(CommandQueue::Loop loop);
  void WakeAfter(std::chrono::milliseconds wait);

  Host* host_;
  Output* output_;
  CommandQueue queue_;
  DialogWatch dialogs_;
  std::atomic<std::uint32_t> message_{0};
  std::atomic<plat::WindowHandle> window_{0};
  std::atomic<bool> abortRequested_{false};
  bool open_ = false;      // user-interface thread only
  bool aborting_ = false;  // the stop request has ended the loop
};

}  // namespace standin
