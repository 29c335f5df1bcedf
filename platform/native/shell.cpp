// Native backend: nothing is opened, played or shown; the requests are
// recorded and the wait cursors counted, process-wide.
#include "platform/shell.h"

#include <atomic>
#include <filesystem>
#include <mutex>
#include <system_error>

namespace plat {
namespace {

// One log is shared by every thread. The three request lists are read and changed only under the
// mutex. The wait-cursor count is atomic, so WaitCursor's constructor and destructor need no lock.
struct ShellLog {
  std::mutex mutex;
  std::vector<ShellOpenRequest> opened;
  std::vector<HelpRequest> help;
  std::vector<unsigned> beeps;
  std::atomic<int> waitCursors{0};
};

// Never destroyed: a request may come while static objects are being
// destroyed.
ShellLog& Log() {
  // The first call creates the log, and C++ makes that first call thread-safe. The pointer is
  // never freed, so the log outlives every static destructor.
  static ShellLog* log = new ShellLog;
  return *log;
}

}  // namespace

bool ShellOpen(WindowHandle owner, std::string_view target) {
  ShellLog& log = Log();
  std::lock_guard lock(log.mutex);
  // The target text is copied, because the view may not outlive the call. Every call is recorded
  // and reports success.
  log.opened.push_back(ShellOpenRequest{owner, std::string(target), true});
  return true;
}

std::vector<ShellOpenRequest> ShellOpenRequests() {
  ShellLog& log = Log();
  std::lock_guard lock(log.mutex);
  // This returns a copy taken under the lock, so callers can walk it while other threads keep
  // recording.
  return log.opened;
}

void ClearShellOpenRequests() {
  ShellLog& log = Log();
  std::lock_guard lock(log.mutex);
  log.opened.clear();
}

bool ShowHelp(WindowHandle owner, std::string_view helpFile, int topic) {
  ShellLog& log = Log();
  std::lock_guard lock(log.mutex);
  log.help.push_back(HelpRequest{owner, std::string(helpFile), topic, true});
  return true;
}

std::vector<HelpRequest> HelpRequests() {
  ShellLog& log = Log();
  std::lock_guard lock(log.mutex);
  return log.help;
}

void ClearHelpRequests() {
  ShellLog& log = Log();
  std::lock_guard lock(log.mutex);
  log.help.clear();
}

bool MoveToRecycleBin(std::string_view path) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path file{std::string(path)};
  // An empty path, a missing file, a directory or a failed status check all give false, and
  // nothing is moved.
  if (path.empty() || !fs::is_regular_file(file, error)) return false;
  const fs::path trash = file.parent_path() / kNativeTrashFolder;
  // A failure here is ignored on purpose: the is_directory check that follows decides.
  fs::create_directories(trash, error);
  if (!fs::is_directory(trash, error)) return false;
  fs::path target = trash / file.filename();
  // The first free name wins. If "a.txt" is already in the trash folder, "a.txt.1" is tried, then
  // "a.txt.2", and so on.
  for (int copy = 1; fs::exists(target, error); ++copy) {
    target = trash / (file.filename().string() + "." + std::to_string(copy));
  }
  fs::rename(file, target, error);
  return !error;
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

// Wait cursors nest, so the depth is simply the number of WaitCursor objects alive in the process.
WaitCursor::WaitCursor() { ++Log().waitCursors; }

WaitCursor::~WaitCursor() { --Log().waitCursors; }

int WaitCursorDepth() { return Log().waitCursors.load(); }

}  // namespace plat
