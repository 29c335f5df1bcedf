// Shell services on Win32: the shell's "open", the system's beeps and the
// hourglass cursor; requests and beeps are recorded, wait cursors counted.
#include "platform/shell.h"

#include <windows.h>
// shellapi.h needs the types of windows.h.
#include <shellapi.h>

#include <atomic>
#include <mutex>

namespace plat {
namespace {

// ShellExecute's result is an error number up to this value, success above.
constexpr INT_PTR kShellExecuteLastError = 32;

struct ShellLog {
  std::mutex mu;
  std::vector<ShellOpenRequest> opened;
  std::vector<unsigned> beeps;
  std::atomic<int> waitCursors{0};
};

ShellLog& Log() {
  static ShellLog log;
  return log;
}

}  // namespace

bool ShellOpen(WindowHandle owner, std::string_view target) {
  const std::string file(target);
  const INT_PTR result = reinterpret_cast<INT_PTR>(::ShellExecuteA(
      reinterpret_cast<HWND>(owner), "open", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  const bool accepted = result > kShellExecuteLastError;
  ShellLog& log = Log();
  std::lock_guard<std::mutex> lock(log.mu);
  log.opened.push_back(ShellOpenRequest{owner, file, accepted});
  return accepted;
}

std::vector<ShellOpenRequest> ShellOpenRequests() {
  ShellLog& log = Log();
  std::lock_guard<std::mutex> lock(log.mu);
  return log.opened;
}

void ClearShellOpenRequests() {
  ShellLog& log = Log();
  std::lock_guard<std::mutex> lock(log.mu);
  log.opened.clear();
}

bool MessageBeep(unsigned kind) {
  const bool played = ::MessageBeep(kind) != FALSE;
  ShellLog& log = Log();
  std::lock_guard<std::mutex> lock(log.mu);
  log.beeps.push_back(kind);
  return played;
}

std::vector<unsigned> Beeps() {
  ShellLog& log = Log();
  std::lock_guard<std::mutex> lock(log.mu);
  return log.beeps;
}

void ClearBeeps() {
  ShellLog& log = Log();
  std::lock_guard<std::mutex> lock(log.mu);
  log.beeps.clear();
}

WaitCursor::WaitCursor()
    : previous_(::SetCursor(::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT)))) {
  ++Log().waitCursors;
}

WaitCursor::~WaitCursor() {
  ::SetCursor(static_cast<HCURSOR>(previous_));
  --Log().waitCursors;
}

int WaitCursorDepth() { return Log().waitCursors.load(); }

}  // namespace plat
