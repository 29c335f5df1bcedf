/*
 * Carries out the installer's system calls on this build. Paths resolve against a current folder
 * kept in the object, files go through std::filesystem, and registry values and message boxes go
 * to the platform layer. The host window and process exist only as a TNativeHostState in memory,
 * shared with every process object handed out. Failures become plat::TStatus values through
 * Failed, which also stores the text that LastErrorText returns. Shell opens and program starts
 * are only recorded.
 */
#include "installer/native/native_installer_system.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "installer/install_paths.h"
#include "installer/wildcard.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/registry.h"

namespace kestrin {
namespace fs = std::filesystem;

namespace {

// Any root other than the current user maps to the local machine.
plat::registry::Root PlatRoot(TRegRoot root) {
  return root == TRegRoot::kCurrentUser ? plat::registry::Root::kCurrentUser
                                        : plat::registry::Root::kLocalMachine;
}

// The stand-in host's process: it has ended once enough exit commands came.
class TNativeHostProcess : public THostProcess {
 public:
  // Holds the same state object as the system; SetHost assigns into that object, so a process
  // obtained earlier sees later changes.
  explicit TNativeHostProcess(std::shared_ptr<TNativeHostState> host) : host_(std::move(host)) {}
  // Never blocks: it records the time-out asked for and reports at once whether the posted
  // commands have ended the host.
  bool WaitForExit(uint32_t milliseconds) override {
    host_->waits.push_back(milliseconds);
    return host_->ended;
  }

 private:
  std::shared_ptr<TNativeHostState> host_;
};

}  // namespace

// Errors are ignored here. A failed current_path leaves currentFolder_ empty, an unreadable
// /proc/self/exe leaves the program path empty, and an unset HOME gives "/Desktop".
TNativeInstallerSystem::TNativeInstallerSystem() {
  std::error_code ec;
  currentFolder_ = fs::current_path(ec).string();
  programPath_ = fs::read_symlink("/proc/self/exe", ec).string();
  const char* home = std::getenv("HOME");
  desktopFolder_ = std::string(home ? home : "") + "/Desktop";
}

// Absolute paths pass unchanged; relative ones are joined to currentFolder_ without normalizing.
std::string TNativeInstallerSystem::Resolve(std::string_view path) const {
  const fs::path p{std::string(path)};
  return (p.is_absolute() ? p : fs::path(currentFolder_) / p).string();
}

plat::TStatus TNativeInstallerSystem::Failed(const std::string& what, int error) const {
  plat::TStatus status = plat::StatusFromSystemError(static_cast<plat::SystemError>(error), what);
  lastError_ = status.message();
  return status;
}

std::string TNativeInstallerSystem::FullPath(std::string_view name) const {
  // lexically_normal removes "." and ".." without touching the disk. Example: "a/../b" with
  // current folder "/x" gives "/x/b".
  return fs::path(Resolve(name)).lexically_normal().string();
}

bool TNativeInstallerSystem::SetCurrentFolder(std::string_view folder) {
  const std::string full = FullPath(folder);
  if (!FolderExists(full)) return false;
  // Setting "/x/y/" or "/x/y" both store "/x/y"; "/" alone is kept.
  currentFolder_ = full.size() > 1 && full.back() == '/' ? full.substr(0, full.size() - 1) : full;
  return true;
}

bool TNativeInstallerSystem::FileExists(std::string_view path) const {
  std::error_code ec;
  return fs::is_regular_file(Resolve(path), ec);
}

bool TNativeInstallerSystem::FolderExists(std::string_view path) const {
  std::error_code ec;
  return fs::is_directory(Resolve(path), ec);
}

plat::TStatus TNativeInstallerSystem::ReadFile(std::string_view path, std::string& contents) const {
  plat::TStatus read = plat::ReadWholeFile(Resolve(path), contents);
  if (!read.ok()) lastError_ = read.message();
  return read;
}

plat::TStatus TNativeInstallerSystem::CheckSourceFile(std::string_view path) const {
  const std::string source = Resolve(path);
  std::error_code ec;
  // A missing or non-regular source is reported as ENOENT and one that cannot be opened as EACCES.
  // Both go through Failed, so LastErrorText names the path.
  if (!fs::is_regular_file(source, ec)) {
    return Failed(source, ENOENT);
  }
  if (!std::ifstream(source, std::ios::binary)) {
    return Failed(source, EACCES);
  }
  return plat::TStatus::Ok();
}

plat::TStatus TNativeInstallerSystem::CopyOneFile(std::string_view from, std::string_view to) {
  const std::string source = Resolve(from);
  const std::string target = Resolve(to);
  std::error_code ec;
  // Copying a file onto itself succeeds without touching it; the exists check comes first because
  // equivalent needs both paths to exist.
  if (fs::exists(target, ec) && fs::equivalent(source, target, ec)) return plat::TStatus::Ok();
  plat::TStatus readable = CheckSourceFile(source);
  if (!readable.ok()) return readable;
  ec.clear();
  fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
  if (ec) return Failed(target, ec.value());
  return plat::TStatus::Ok();
}

plat::TStatus TNativeInstallerSystem::CreateFolders(std::string_view folder) {
  const std::string path = Resolve(folder);
  std::error_code ec;
  fs::create_directories(path, ec);
  // Success is judged by the folder existing, so a folder that already existed succeeds. A path
  // held by a file fails, with ENOTDIR when no error code was set.
  if (fs::is_directory(path)) return plat::TStatus::Ok();
  return Failed(path, ec ? ec.value() : ENOTDIR);
}

plat::TStatus TNativeInstallerSystem::DeleteMatching(std::string_view pattern) {
  const std::string full = Resolve(pattern);
  const std::string folder = FolderPart(full);
  const std::string last = FileNamePart(full);
  // An empty, "." or ".." last part deletes nothing and succeeds, so a pattern ending in a
  // separator never removes its folder.
  if (last.empty() || last == "." || last == "..") return plat::TStatus::Ok();

  std::vector<fs::path> matches;
  std::error_code ec;
  if (!HasWildcard(last)) {
    // symlink_status lets a dangling link still be found and removed.
    if (fs::exists(fs::symlink_status(full, ec))) matches.emplace_back(full);
  } else {
    // Wildcards are matched only in the last part, e.g. "Foo*.dll" in its folder. A listing error
    // ends the scan, and the matches found so far are still removed.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      if (MatchesWildcard(last, it->path().filename().string())) matches.push_back(it->path());
    }
  }
  plat::TStatus result = plat::TStatus::Ok();
  // Every match is attempted; only the first failure is returned and kept as the last error.
  for (const fs::path& match : matches) {
    std::error_code removeError;
    fs::remove_all(match, removeError);  // a link is removed, not followed
    if (removeError && result.ok()) result = Failed(match.string(), removeError.value());
  }
  return result;
}

bool TNativeInstallerSystem::RemoveEmptyFolder(std::string_view folder) {
  const std::string path = Resolve(folder);
  std::error_code ec;
  // A link to a folder is not removed, and a folder that is not empty or cannot be read gives
  // false.
  if (!fs::is_directory(fs::symlink_status(path, ec))) return false;
  if (!fs::is_empty(path, ec) || ec) return false;
  return fs::remove(path, ec) && !ec;
}

std::optional<std::string> TNativeInstallerSystem::ReadRegString(TRegRoot root,
                                                                 std::string_view key,
                                                                 std::string_view value) const {
  return plat::registry::ReadString(PlatRoot(root), key, value);
}

bool TNativeInstallerSystem::WriteRegString(TRegRoot root, std::string_view key,
                                            std::string_view value, std::string_view data) {
  return plat::registry::WriteString(PlatRoot(root), key, value, data);
}

bool TNativeInstallerSystem::DeleteRegKeyTree(TRegRoot root, std::string_view key) {
  return plat::registry::DeleteKeyTree(PlatRoot(root), key);
}

int TNativeInstallerSystem::ShowMessageBox(std::string_view text, std::string_view caption,
                                           unsigned flags) {
  return plat::MessageBox(0, text, caption, flags);
}

TWindowId TNativeInstallerSystem::FindTopWindow(std::string_view className) const {
  // The window is found only while the host has not ended and the class matches exactly.
  const bool found = host_->windowExists && !host_->ended && host_->windowClass == className;
  return found ? kHostWindow : 0;
}

std::unique_ptr<THostProcess> TNativeInstallerSystem::OpenWindowProcess(TWindowId window) {
  // A process is given only for the one host window, and only when processOpens allows it.
  if (window != kHostWindow || !host_->windowExists || !host_->processOpens) return nullptr;
  return std::make_unique<TNativeHostProcess>(host_);
}

bool TNativeInstallerSystem::PostCommand(TWindowId window, uint32_t commandId) {
  if (window != kHostWindow || !host_->windowExists || host_->ended) return false;
  host_->postedCommands.push_back(commandId);
  const int needed = host_->exitCommandsToEnd;
  // Example: with exitCommandsToEnd 2, the first post is only recorded and the second ends the
  // host, after which further posts fail. With 0, the first post ends it; a negative count never
  // does.
  if (needed >= 0 && static_cast<int>(host_->postedCommands.size()) >= needed) {
    host_->ended = true;
  }
  return true;
}

bool TNativeInstallerSystem::ShellOpen(std::string_view path) {
  // Only recorded; nothing is opened.
  shellOpened_.emplace_back(path);
  return true;
}

bool TNativeInstallerSystem::StartProgram(std::string_view path, std::string_view workingFolder) {
  started_.emplace_back(std::string(path), std::string(workingFolder));
  return true;
}

}  // namespace kestrin
