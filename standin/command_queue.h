// Input lines on their way from the reader thread to the user-interface
// thread, and the rule by which they run there.
//
// The reader thread pushes each line and then posts a message that makes the
// user-interface thread call Deliver. Whatever loop dispatches that message
// delivers: the host's main message loop (Loop::kMain), or a loop nested
// inside the host's work (Loop::kNested): a modal dialog a command opened, a
// wait while the plug-in works, a dialog the plug-in opened on its own. Lines
// run in their order. From the main loop every line runs. Inside a nested
// loop only a line whose command is Delivery::kAtOnce or kOnDialog runs; the
// first line that is not (a kInOrder command, a comment, a malformed line)
// waits, and every line behind it with it, until the main loop delivers
// again, that is once the nested loop and whatever ran it have returned.
// A nested loop runs one line per delivery and asks for the next (WakeFn with
// no wait), so that it sees the effect of each line (a dialog ended by a
// click) before the next one acts.
//
// A kOnDialog line waits while no dialog is open: Deliver leaves it at the
// front and asks for a wake-up after the time-out (WakeFn); the host calls
// Deliver again when a dialog opens or the wake-up comes. Once the time-out
// has passed the line runs anyway.
//
// Push and Close may be called from any thread; Deliver only from the
// user-interface thread, which is also the thread the callbacks run on.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "standin/command.h"

namespace standin {

class CommandQueue {
 public:
  // Runs the command of row `index` of the syntaxes.
  using RunFn = std::function<void(int index, const CommandArgs& args)>;
  // Reports a line that is no valid command.
  using ErrorFn = std::function<void(const std::string& message)>;
  // True while a dialog is open that a kOnDialog command can act on.
  using DialogFn = std::function<bool()>;
  // Asks for Deliver to be called again after `wait` at the latest (0: on
  // the next pass of the loop).
  using WakeFn = std::function<void(std::chrono::milliseconds wait)>;

  // Which loop delivers (see above).
  enum class Loop { kMain, kNested };

  // How long a kOnDialog line waits for a dialog.
  static constexpr std::chrono::milliseconds kDialogWait{10000};

  CommandQueue(std::vector<CommandSyntax> syntaxes, RunFn run, ErrorFn error,
               DialogFn dialogOpen = nullptr, WakeFn wake = nullptr,
               std::chrono::milliseconds dialogWait = kDialogWait);
  CommandQueue(const CommandQueue&) = delete;
  CommandQueue& operator=(const CommandQueue&) = delete;

  // Queues a line. False once the queue is closed: the line is dropped.
  bool Push(std::string line);

  // Drops the lines still waiting and every later one.
  void Close();
  bool closed() const;

  // Runs the waiting lines that may run now (see above), in order.
  void Deliver(Loop loop);

 private:
  using Clock = std::chrono::steady_clock;

  // False while the kOnDialog line at the front must wait for a dialog.
  bool DialogReady();

  std::vector<CommandSyntax> syntaxes_;
  RunFn run_;
  ErrorFn error_;
  DialogFn dialogOpen_;
  WakeFn wake_;
  std::chrono::milliseconds dialogWait_;
  mutable std::mutex mutex_;
  std::deque<std::string> lines_;
  bool closed_ = false;
  // When the kOnDialog line at the front stops waiting; user-interface
  // thread only.
  std::optional<Clock::time_point> waitEnds_;
};

}  // namespace standin
