// TInstallerSystem: every service of the operating system that Kestrin uses.
//
// The installer's algorithms reach files, the registry, message boxes, the
// host's window and process, the shell and the user's settings only through
// this interface, so that they run unchanged over the Win32 services and over
// the native stand-in the tests use (native/native_installer_system.h); the
// Win32 services are in win32/win32_installer_system.h.
//
// Paths. A path is a byte string in the system's own form. The algorithms
// build paths by joining with PathSeparator(); they accept both "\" and "/" as
// separators when they take a path apart. A relative path is relative to the
// current folder (CurrentFolder). Texts (message boxes, registry values) are
// UTF-8; a Win32 implementation converts them to UTF-16 at its boundary.
// Member names avoid the names the system's headers define as macros
// (MessageBox, CopyFile).
//
// Failures. A file service that fails returns a status whose code is the
// system's error as platform/status.h maps it (a missing file kNotFound,
// access denied kRefused, others kIoError) and whose message names the file
// and holds the system's text for the error.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/status.h"

namespace kestrin {

// Registry roots the installer reads and writes.
enum class TRegRoot { kCurrentUser, kLocalMachine };

// Message box buttons, icons and answers; the values are the system's own.
inline constexpr unsigned kMbOk = 0x0;
inline constexpr unsigned kMbOkCancel = 0x1;
inline constexpr unsigned kMbYesNo = 0x4;
inline constexpr unsigned kMbRetryCancel = 0x5;
inline constexpr unsigned kMbIconError = 0x10;
inline constexpr unsigned kMbIconQuestion = 0x20;
inline constexpr unsigned kMbIconExclamation = 0x30;
inline constexpr unsigned kMbIconInformation = 0x40;
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdRetry = 4;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;

// A top-level window of another program; 0 names none.
using TWindowId = std::uintptr_t;

// An opened process. Closing (destroying) the object releases the handle.
class THostProcess {
 public:
  virtual ~THostProcess() = default;
  // Waits up to `milliseconds` for the process to end without using the
  // processor meanwhile. True when it has ended (also when it had ended
  // before the call).
  virtual bool WaitForExit(uint32_t milliseconds) = 0;
};

class TInstallerSystem {
 public:
  virtual ~TInstallerSystem() = default;

  // --- Paths and folders ---

  // The separator the system's paths use ("\" on Windows).
  virtual char PathSeparator() const = 0;
  // The full (absolute) form of a name, relative names taken from the current
  // folder. The name need not exist.
  virtual std::string FullPath(std::string_view name) const = 0;
  // The current folder, without a trailing separator (except for a root).
  virtual std::string CurrentFolder() const = 0;
  // Makes `folder` the current folder. False when it is no folder.
  virtual bool SetCurrentFolder(std::string_view folder) = 0;
  // The full path of the running program's file.
  virtual std::string ProgramPath() const = 0;
  // The user's desktop folder, without a trailing separator; "" when unknown.
  virtual std::string DesktopFolder() const = 0;

  // --- Files ---

  // True when `path` names an existing file (a folder does not count).
  virtual bool FileExists(std::string_view path) const = 0;
  // True when `path` names an existing folder.
  virtual bool FolderExists(std::string_view path) const = 0;
  // The whole content of a file, for reading the installation description,
  // as UTF-8 text. A Win32 implementation converts a file in UTF-16 (with its
  // byte order mark) or in the ANSI code page (a file that is not valid
  // UTF-8), as the system's profile functions read them. Fails with the
  // system's error text when it cannot be read.
  virtual plat::TStatus ReadFile(std::string_view path, std::string& contents) const = 0;
  // Succeeds when `path` names an existing file that can be opened for
  // reading. Otherwise the status names the file and holds the system's text
  // for the error, as a failed copy from it would.
  virtual plat::TStatus CheckSourceFile(std::string_view path) const = 0;
  // Copies a file, replacing an existing target. The target's folder must
  // exist. Copying a file onto itself succeeds and changes nothing. On
  // failure the status holds the system's text for the error.
  virtual plat::TStatus CopyOneFile(std::string_view from, std::string_view to) = 0;
  // Creates a folder and every missing folder above it. Succeeds when the
  // folder exists afterwards; otherwise the status holds the error text.
  virtual plat::TStatus CreateFolders(std::string_view folder) = 0;
  // Deletes every file and every folder (with its whole content) whose name
  // matches the last part of `pattern` in the folder that the rest of
  // `pattern` names. The last part may hold the wildcards "*" and "?", which
  // match without regard to ASCII case; the folder part may not. A link is
  // deleted itself, never what it points to. Nothing matching is success.
  // Fails, with the error text, when a matching entry could not be deleted
  // (the other matches are still deleted).
  virtual plat::TStatus DeleteMatching(std::string_view pattern) = 0;
  // Removes `folder` only when it is empty. False when it is not empty, does
  // not exist or cannot be removed.
  virtual bool RemoveEmptyFolder(std::string_view folder) = 0;

  // --- Registry ---

  // A string value; empty when the key or value is missing or not a string.
  virtual std::optional<std::string> ReadRegString(TRegRoot root, std::string_view key,
                                                   std::string_view value) const = 0;
  // Writes a string value, creating the key and the keys above it. False on
  // failure.
  virtual bool WriteRegString(TRegRoot root, std::string_view key, std::string_view value,
                              std::string_view data) = 0;
  // Deletes a key with every key and value below it. True when it is gone
  // (also when it never existed).
  virtual bool DeleteRegKeyTree(TRegRoot root, std::string_view key) = 0;

  // --- User interface and user settings ---

  // Shows a modal message box (text, caption, buttons and icon flags as
  // above) and returns the button chosen (kIdOk, kIdCancel, ...).
  virtual int ShowMessageBox(std::string_view text, std::string_view caption, unsigned flags) = 0;
  // The three-letter abbreviation of the user's default language as the
  // system reports it ("ENU", "JPN").
  virtual std::string UserLanguageAbbrev() const = 0;
  // True on a system of the NT family whose major version is above 4 (where
  // per-user uninstall entries exist).
  virtual bool IsNtAboveVersion4() const = 0;
  // The text the system gives for the error of its last failed call.
  virtual std::string LastErrorText() const = 0;

  // --- The host program ---

  // The top-level window of class `className`; 0 when there is none.
  virtual TWindowId FindTopWindow(std::string_view className) const = 0;
  // Opens the process that owns `window` with the right to wait for it;
  // nullptr when it cannot be opened.
  virtual std::unique_ptr<THostProcess> OpenWindowProcess(TWindowId window) = 0;
  // Posts WM_COMMAND with `commandId` as its wParam (lParam 0) to `window`.
  // False when it could not be posted.
  virtual bool PostCommand(TWindowId window, uint32_t commandId) = 0;

  // --- The shell ---

  // Opens a file or folder as the shell does for a double-click. False on
  // failure.
  virtual bool ShellOpen(std::string_view path) = 0;
  // Starts the program `path` with `workingFolder` as its current folder,
  // without waiting for it. False on failure.
  virtual bool StartProgram(std::string_view path, std::string_view workingFolder) = 0;
};

}  // namespace kestrin
