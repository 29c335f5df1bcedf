// Native backend: nothing is opened, played or shown; the requests are
// recorded and the wait cursors counted, process-wide.
#include "platform/shell.h"

#include <atomic>
#include <mutex>

namespace plat {
namespace {

struct ShellLog {
  std::mutex mutex;
  std::vector<ShellOpenRequest> opened;
  std::vector<unsigned> beeps;
  std::atomic<int> waitCursors{0};
};

// Never destroyed: a request may come while static objects are being
// destroyed.
ShellLog& Log() {
  static ShellLog* log = new ShellLog;
  return *log;
}

}  // namespace

bool ShellOpen(WindowHandle owner, std::string_view target) {
  ShellLog& log = Log();
  std::lock_guard lock(log.mutex);
  log.opened.push_back(ShellOpenRequest{owner, std::string(target), true});
  return true;
}

std::vector<ShellOpenRequest> ShellOpenRequests() {
  ShellLog& log = Log();
  std::lock_guard lock(log.mutex);
  return log.opened;
}

void ClearShellOpenRequests() {
  ShellLog& log = Log();
  std::lock_guard lock(log.mutex);
  log.opened.clear();
}

bool MessageBeep(unsigned kind) {
  ShellLog& log = Log();
  std::lock_guard lock(log.mutex);
  log.beeps.push_back(kind);
  return true;
}

std::vector<unsigned> Beeps() {
  ShellLog& log = Log();
  std::lock_guard lock(log.mutex);
  return log.beeps;
}

void ClearBeeps() {
  ShellLog& log = Log();
  std::lock_guard lock(log.mutex);
  log.beeps.clear();
}

WaitCursor::WaitCursor() { ++Log().waitCursors; }

WaitCursor::~WaitCursor() { --Log().waitCursors; }

int WaitCursorDepth() { return Log().waitCursors.load(); }

}  // namespace plat
