// TNativeInstallerSystem: the installer's system services on the native build.
//
// - Files and folders are the real ones, through std::filesystem. Paths use
//   "/" (PathSeparator); "\" is an ordinary character here, so names that
//   come from outside (the registry, the description file) must use "/" or
//   be converted by the caller. Relative names are taken from a current
//   folder that this object keeps (its start value is the process's current
//   folder); the process's own current folder is never changed.
// - Registry values go to the platform's registry (platform/registry.h), and
//   message boxes to the platform's scripted boxes (platform/message_box.h),
//   owned by no window.
// - The user settings (desktop folder, language, system version, program
//   path) are fields that tests set.
// - The host's window and process are an in-memory stand-in: by default there
//   is no host window. SetHost puts one in place; the stand-in process ends
//   after a given number of exit commands posted to its window, or never.
//   Waiting for it returns at once with whether it has ended, recording the
//   time-out asked for. Shell opens and started programs are recorded.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "installer/installer_system.h"

namespace kestrin {

// The stand-in host and what the installer did to it.
struct TNativeHostState {
  bool windowExists = false;
  std::string windowClass = "Velmo2MainFrame";
  bool processOpens = true;
  // Exit commands after which the process ends; negative: it never ends.
  int exitCommandsToEnd = 1;

  // Records.
  std::vector<uint32_t> postedCommands;
  std::vector<uint32_t> waits;  // the time-out of each wait, in milliseconds
  bool ended = false;
};

class TNativeInstallerSystem : public TInstallerSystem {
 public:
  TNativeInstallerSystem();

  // --- Settings for tests ---
  void SetProgramPath(std::string path) { programPath_ = std::move(path); }
  void SetDesktopFolder(std::string folder) { desktopFolder_ = std::move(folder); }
  void SetUserLanguage(std::string abbrev) { language_ = std::move(abbrev); }
  void SetNtAboveVersion4(bool above) { ntAbove4_ = above; }
  // Puts a stand-in host in place (windowExists false removes it).
  void SetHost(TNativeHostState host) { *host_ = std::move(host); }
  const TNativeHostState& Host() const { return *host_; }
  const std::vector<std::string>& ShellOpened() const { return shellOpened_; }
  // Each started program as (path, working folder).
  const std::vector<std::pair<std::string, std::string>>& Started() const { return started_; }

  // --- TInstallerSystem ---
  char PathSeparator() const override { return '/'; }
  std::string FullPath(std::string_view name) const override;
  std::string CurrentFolder() const override { return currentFolder_; }
  bool SetCurrentFolder(std::string_view folder) override;
  std::string ProgramPath() const override { return programPath_; }
  std::string DesktopFolder() const override { return desktopFolder_; }

  bool FileExists(std::string_view path) const override;
  bool FolderExists(std::string_view path) const override;
  plat::TStatus ReadFile(std::string_view path, std::string& contents) const override;
  plat::TStatus CheckSourceFile(std::string_view path) const override;
  plat::TStatus CopyOneFile(std::string_view from, std::string_view to) override;
  plat::TStatus CreateFolders(std::string_view folder) override;
  plat::TStatus DeleteMatching(std::string_view pattern) override;
  bool RemoveEmptyFolder(std::string_view folder) override;

  std::optional<std::string> ReadRegString(TRegRoot root, std::string_view key,
                                           std::string_view value) const override;
  bool WriteRegString(TRegRoot root, std::string_view key, std::string_view value,
                      std::string_view data) override;
  bool DeleteRegKeyTree(TRegRoot root, std::string_view key) override;

  int ShowMessageBox(std::string_view text, std::string_view caption, unsigned flags) override;
  std::string UserLanguageAbbrev() const override { return language_; }
  bool IsNtAboveVersion4() const override { return ntAbove4_; }
  std::string LastErrorText() const override { return lastError_; }

  TWindowId FindTopWindow(std::string_view className) const override;
  std::unique_ptr<THostProcess> OpenWindowProcess(TWindowId window) override;
  bool PostCommand(TWindowId window, uint32_t commandId) override;

  bool ShellOpen(std::string_view path) override;
  bool StartProgram(std::string_view path, std::string_view workingFolder) override;

 private:
  static constexpr TWindowId kHostWindow = 1;

  std::string Resolve(std::string_view path) const;
  // The failure of a call about `what` with the system's error number;
  // remembered for LastErrorText.
  plat::TStatus Failed(const std::string& what, int error) const;

  std::string currentFolder_;
  std::string programPath_;
  std::string desktopFolder_;
  std::string language_ = "ENU";
  bool ntAbove4_ = true;
  mutable std::string lastError_;
  // Shared with the process objects handed out, which may outlive a SetHost.
  std::shared_ptr<TNativeHostState> host_ = std::make_shared<TNativeHostState>();
  std::vector<std::string> shellOpened_;
  std::vector<std::pair<std::string, std::string>> started_;
};

}  // namespace kestrin
