// Small services of the desktop shell: opening a document or a link with the
// program that handles it, help files, the recycle bin, a beep, and the wait
// cursor.
//
// The Win32 backend asks the system. The native backend shows and starts
// nothing: it records what was asked (opened targets, help pages, beeps) and
// counts the wait cursors in force, so that the stand-in host can print it
// and tests can see it. Both backends keep the record. Texts are ANSI
// (Windows-1252) bytes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace plat {

// Opens `target` - a file, a folder or a link such as "http://..." or
// "news:..." - with the program the shell associates with it (the shell's
// "open" verb); `owner` (0: none) owns any message the shell shows. True
// when the shell accepted it; the native backend accepts every target.
bool ShellOpen(WindowHandle owner, std::string_view target);

// An open request as recorded.
struct ShellOpenRequest {
  WindowHandle owner = 0;
  std::string target;
  bool accepted = false;
};

// Every open request so far (through this module on Win32), oldest first;
// and clearing the record.
std::vector<ShellOpenRequest> ShellOpenRequests();
void ClearShellOpenRequests();

// Help files (the system's help viewer format, ".hlp"): shows a page of
// `helpFile` for `owner`: the contents and index (kHelpContents) or the topic
// with that context number. True when the help viewer took the request (the
// native backend takes every request).
inline constexpr int kHelpContents = -1;
bool ShowHelp(WindowHandle owner, std::string_view helpFile, int topic);

// A help request as recorded.
struct HelpRequest {
  WindowHandle owner = 0;
  std::string helpFile;
  int topic = kHelpContents;
  bool accepted = false;
};

// Every help request so far (through this module on Win32), oldest first;
// and clearing the record.
std::vector<HelpRequest> HelpRequests();
void ClearHelpRequests();

// Moves a file to the recycle bin, without asking and without showing
// anything, so that the user can still restore it. False when there is no
// such file or it could not be moved. The native backend has no recycle bin:
// it moves the file into the folder ".trash" beside it (made when missing),
// under its own name, or with ".1", ".2", ... appended when the trash
// already holds a file of that name.
inline constexpr const char* kNativeTrashFolder = ".trash";
bool MoveToRecycleBin(std::string_view path);

// Beep kinds: the sounds of the message-box icons (message_box.h), or the
// simple beep.
inline constexpr unsigned kBeepDefault = 0x0;  // kMbOk
inline constexpr unsigned kBeepError = 0x10;
inline constexpr unsigned kBeepQuestion = 0x20;
inline constexpr unsigned kBeepWarning = 0x30;
inline constexpr unsigned kBeepInformation = 0x40;
inline constexpr unsigned kBeepSimple = 0xFFFFFFFF;

// Plays the sound of a beep kind. True when it was played (native backend:
// recorded).
bool MessageBeep(unsigned kind);

// Every beep so far (through this module on Win32), oldest first; and
// clearing the record.
std::vector<unsigned> Beeps();
void ClearBeeps();

// Shows the hourglass cursor for its life and then restores the cursor that
// was shown before. Scopes nest; they must end in the reverse order of their
// start, on the thread that started them.
class WaitCursor {
 public:
  WaitCursor();
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  void* previous_ = nullptr;  // Win32: the cursor shown before
};

// Number of WaitCursor scopes in force in the process (in this module on
// Win32); 0 when the ordinary cursor is shown.
int WaitCursorDepth();

}  // namespace plat
