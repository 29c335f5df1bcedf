// TWin32InstallerSystem: the installer's system services over Win32.
//
// This file, wide_text and win32_handle are the installer's Win32 backend:
// besides the wizard's view (kestrin_sheet) and the program's entry point
// (kestrin_winmain.cpp), they are the only installer files that call the
// operating system. Every text crosses into Win32 as UTF-16 through
// the wide-character functions (wide_text.h), so names and texts outside the
// ANSI code page, such as the Japanese messages, arrive intact.
//
// - Paths use "\" (PathSeparator). Relative names are taken from the
//   process's current folder, which SetCurrentFolder changes.
// - Registry values are read and written in the 32-bit view of the registry,
//   the view the host (a 32-bit program) uses for its own uninstall entry.
// - Message boxes are owned by the active window of the calling thread (the
//   wizard while it is shown), so that they are modal to it.
// - IsNtAboveVersion4 asks GetVersionExW. On newer systems it may report a
//   lower version than the real one to programs without a compatibility
//   manifest, but never one at or below NT 4, so the answer is right.
// - ReadFile gives the description's text as UTF-8: a file in UTF-16 (with
//   its byte order mark) or in the ANSI code page is converted.
// - CheckSourceFile opens the file for reading (sharing it with every other
//   opener) and closes it again; a folder fails as the copy from it would.
// - CopyOneFile replaces a read-only target, and copying a file onto itself
//   (under any name: case, short name) succeeds without touching it.
// - DeleteMatching compares the last part of the pattern with each entry's
//   long name (short 8.3 names never match) and never follows a reparse point
//   (junction or symbolic link): the link itself is deleted.
#pragma once

#include "installer/installer_system.h"

namespace kestrin {

class TWin32InstallerSystem : public TInstallerSystem {
 public:
  char PathSeparator() const override { return '\\'; }
  std::string FullPath(std::string_view name) const override;
  std::string CurrentFolder() const override;
  bool SetCurrentFolder(std::string_view folder) override;
  std::string ProgramPath() const override;
  std::string DesktopFolder() const override;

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
  std::string UserLanguageAbbrev() const override;
  bool IsNtAboveVersion4() const override;
  std::string LastErrorText() const override;

  TWindowId FindTopWindow(std::string_view className) const override;
  std::unique_ptr<THostProcess> OpenWindowProcess(TWindowId window) override;
  bool PostCommand(TWindowId window, uint32_t commandId) override;

  bool ShellOpen(std::string_view path) override;
  bool StartProgram(std::string_view path, std::string_view workingFolder) override;
};

}  // namespace kestrin
