// Input lines on their way from the reader thread to the user-interface
// thread, and the rule by which they run there.
//
// The reader thread pushes each line and then posts a message that makes the
// user-interface thread call Deliver. Whatever loop dispatches that message
// delivers: the main message loop, or a loop nested inside a running command
// (a modal dialog the command opened, or a wait while the plug-in works).
// Lines run in their order. With no command running, every line runs. Inside
// a running command only a line whose command is Delivery::kAtOnce runs; the
// first line that is not (a kInOrder command, a comment, a malformed line)
// waits, and every line behind it with it, until the running command has
// returned and the outer Deliver goes on.
//
// Push and Close may be called from any thread; Deliver only from the
// user-interface thread, which is also the thread the callbacks run on.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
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

  CommandQueue(std::vector<CommandSyntax> syntaxes, RunFn run, ErrorFn error);
  CommandQueue(const CommandQueue&) = delete;
  CommandQueue& operator=(const CommandQueue&) = delete;

  // Queues a line. False once the queue is closed: the line is dropped.
  bool Push(std::string line);

  // Drops the lines still waiting and every later one.
  void Close();
  bool closed() const;

  // Runs the waiting lines that may run now (see above), in order.
  void Deliver();

  // True while a command runs (Deliver is then on the stack).
  bool running() const { return depth_ > 0; }

 private:
  std::vector<CommandSyntax> syntaxes_;
  RunFn run_;
  ErrorFn error_;
  mutable std::mutex mutex_;
  std::deque<std::string> lines_;
  bool closed_ = false;
  int depth_ = 0;  // commands running, the outermost first; user-interface thread only
};

}  // namespace standin
