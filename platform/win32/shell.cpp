// Shell services on Win32: the shell's "open", the help viewer, the recycle
// bin, the system's beeps and the hourglass cursor; requests and beeps are
// recorded, wait cursors counted.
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
  std::vector<HelpRequest> help;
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

bool ShowHelp(WindowHandle owner, std::string_view helpFile, int topic) {
  const std::string file(helpFile);
  const bool contents = topic == kHelpContents;
  const bool accepted =
      ::WinHelpA(reinterpret_cast<HWND>(owner), file.c_str(), contents ? HELP_FINDER : HELP_CONTEXT,
                 contents ? 0 : static_cast<ULONG_PTR>(topic)) != FALSE;
  ShellLog& log = Log();
  std::lock_guard<std::mutex> lock(log.mu);
  log.help.push_back(HelpRequest{owner, file, topic, accepted});
  return accepted;
}

std::vector<HelpRequest> HelpRequests() {
  ShellLog& log = Log();
  std::lock_guard<std::mutex> lock(log.mu);
  return log.help;
}

void ClearHelpRequests() {
  ShellLog& log = Log();
  std::lock_guard<std::mutex> lock(log.mu);
  log.help.clear();
}

bool MoveToRecycleBin(std::string_view path) {
  const std::string file(path);
  const DWORD attributes = ::GetFileAttributesA(file.c_str());
  if (file.empty() || attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return false;
  }
  // The shell keeps a file for undo only when it is named by its full path.
  char full[MAX_PATH];
  const DWORD length = ::GetFullPathNameA(file.c_str(), MAX_PATH, full, nullptr);
  if (length == 0 || length >= MAX_PATH) return false;
  // The list of names ends with an empty name: two NULs.
  std::string from(full, length);
  from.push_back('\0');
  from.push_back('\0');
  SHFILEOPSTRUCTA operation{};
  operation.wFunc = FO_DELETE;
  operation.pFrom = from.c_str();
  operation.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
  return ::SHFileOperationA(&operation) == 0 && !operation.fAnyOperationsAborted;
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
