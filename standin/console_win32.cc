// Windows side of ConsoleInput: a console control handler for Ctrl+C and
// console close, and a reader thread on the standard input handle. The
// reader is detached at exit: a blocking read of a pipe cannot be ended from
// outside, and the process ends right after.
#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "standin/console_input.h"

namespace standin {

namespace {

// The console control handler has no context argument.
std::mutex gEndMutex;
ConsoleInput::EndFn* gOnEnd = nullptr;

BOOL WINAPI OnConsoleControl(DWORD type) {
  std::lock_guard lock(gEndMutex);
  if (gOnEnd != nullptr) (*gOnEnd)(type == CTRL_C_EVENT ? "SIGINT" : "SIGTERM");
  return TRUE;
}

}  // namespace

struct ConsoleInput::Impl {
  EndFn onEnd;
  std::shared_ptr<std::atomic<bool>> stopped = std::make_shared<std::atomic<bool>>(false);
};

ConsoleInput::ConsoleInput() : impl_(std::make_unique<Impl>()) {}

ConsoleInput::~ConsoleInput() {
  impl_->stopped->store(true);
  SetConsoleCtrlHandler(OnConsoleControl, FALSE);
  std::lock_guard lock(gEndMutex);
  gOnEnd = nullptr;
}

bool ConsoleInput::Start(LineFn onLine, EndFn onEnd) {
  impl_->onEnd = onEnd;
  {
    std::lock_guard lock(gEndMutex);
    gOnEnd = &impl_->onEnd;
  }
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
  std::thread([stopped = impl_->stopped, onLine = std::move(onLine), onEnd = std::move(onEnd)] {
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    std::string pending;
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(in, buffer, sizeof buffer, &n, nullptr) && n > 0) {
      if (stopped->load()) return;
      pending.append(buffer, n);
      for (size_t lf; (lf = pending.find('\n')) != std::string::npos;) {
        std::string line = pending.substr(0, lf);
        pending.erase(0, lf + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        onLine(std::move(line));
      }
    }
    if (stopped->load()) return;
    if (!pending.empty()) onLine(std::move(pending));
    onEnd("eof");
  }).detach();
  return true;
}

}  // namespace standin
