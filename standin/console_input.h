// The operating-system side of the host program: reads standard input line
// by line on a thread of its own and turns SIGTERM / SIGINT (Windows: console
// close and Ctrl+C) into a stop request. This is the only part of the host
// that talks to the system directly.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace standin {

class ConsoleInput {
 public:
  // Called on the reader thread for each line (without line end).
  using LineFn = std::function<void(std::string line)>;
  // Called on the reader thread at end of input ("eof") and on a stop signal
  // (its name), which may follow the end of input; nothing comes after a
  // signal.
  using EndFn = std::function<void(std::string reason)>;

  ConsoleInput();
  // Stops the reader thread and restores the signal handling.
  ~ConsoleInput();
  ConsoleInput(const ConsoleInput&) = delete;
  ConsoleInput& operator=(const ConsoleInput&) = delete;

  // Installs the signal handling and starts reading. Call once, before the
  // program starts other threads, so that the signals reach this reader.
  bool Start(LineFn onLine, EndFn onEnd);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace standin
