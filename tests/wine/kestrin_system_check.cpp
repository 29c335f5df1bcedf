// kestrin_system_check: checks of the installer's Win32 system services
// (TWin32InstallerSystem) where Win32 itself is the risk: copying a file onto
// itself, read-only files, links to folders, registry strings without their
// terminating null, names outside ASCII. Runs under Wine in a folder of its
// own (its current folder) and under HKCU\Software\KestrinSystemCheck,
// which it removes. Prints one line per failed check and "N passed, M
// failed"; the exit status is 1 when a check failed.
#include <windows.h>

#include <cstdio>
#include <string>

#include "installer/win32/wide_text.h"
#include "installer/win32/win32_handle.h"
#include "installer/win32/win32_installer_system.h"

namespace {

// Tallies that every check function adds to; main prints both at the end and sets the exit status
// from failed.
int passed = 0;
int failed = 0;

// Counts a pass silently, or counts a failure and prints its description, so one run reports every
// failed check instead of stopping at the first.
void Check(bool ok, const std::string& what) {
  if (ok) {
    ++passed;
  } else {
    ++failed;
    std::printf("FAILED: %s\n", what.c_str());
  }
}

// Creates or truncates the file (CREATE_ALWAYS) and writes the bytes exactly as given, with no
// conversion. This lets tests put raw UTF-16 or code-page bytes on disk. A failed open or write is
// not reported here; it surfaces in the check that reads the file back.
void WriteText(const std::string& path, const std::string& text) {
  const kestrin::TFileHandle file(CreateFileW(kestrin::Widen(path).c_str(), GENERIC_WRITE, 0,
                                              nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                              nullptr));
  DWORD written = 0;
  WriteFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

// Reads through the system class under test. A failed read gives "<unreadable>", which never
// equals any expected content, so the comparing check fails instead of comparing an empty string.
std::string ReadText(kestrin::TWin32InstallerSystem& system, const std::string& path) {
  std::string text;
  return system.ReadFile(path, text).ok() ? text : "<unreadable>";
}

// Every relative name below resolves against root only because the first check makes it the
// current folder; the later steps depend on that order.
void CheckPathsAndFiles(kestrin::TWin32InstallerSystem& system, const std::string& root) {
  Check(system.SetCurrentFolder(root) && system.CurrentFolder() == root, "current folder");
  // "a\\..\\b.txt" collapses to b.txt under root (root C:\t gives C:\t\b.txt); the file need not
  // exist.
  Check(system.FullPath("a\\..\\b.txt") == root + "\\b.txt", "full path of a relative name");

  // Nested folders, with a name outside ASCII.
  Check(system.CreateFolders("x\\データ\\z").ok() && system.FolderExists(root + "\\x\\データ\\z"),
        "CreateFolders creates every missing folder");
  // A plain file whose name is then used as a folder step, so CreateFolders meets a path component
  // that is a file.
  WriteText("plain.txt", "one");
  Check(!system.CreateFolders("plain.txt\\sub").ok(), "CreateFolders below a file fails");
  // Each name is asked both ways: plain.txt is only a file, x only a folder, and none is neither.
  Check(system.FileExists("plain.txt") && !system.FolderExists("plain.txt") &&
            system.FolderExists("x") && !system.FileExists("x") && !system.FileExists("none"),
        "FileExists and FolderExists tell files from folders");

  // Copies: a new target, a replaced target, the file onto itself.
  Check(system.CopyOneFile("plain.txt", "x\\データ\\z\\copy.txt").ok() &&
            ReadText(system, "x\\データ\\z\\copy.txt") == "one",
        "copy into a folder with a Japanese name");
  // The content changes before each copy, so reading the target back proves that this copy, not an
  // earlier one, replaced it.
  WriteText("plain.txt", "two");
  Check(system.CopyOneFile("plain.txt", "x\\データ\\z\\copy.txt").ok() &&
            ReadText(system, "x\\データ\\z\\copy.txt") == "two",
        "copy replaces an existing file");
  // The target is made read-only, so the next copy has to replace a file that a plain overwrite
  // would be denied.
  SetFileAttributesW(L"x\\データ\\z\\copy.txt", FILE_ATTRIBUTE_READONLY);
  WriteText("plain.txt", "three");
  Check(system.CopyOneFile("plain.txt", "x\\データ\\z\\copy.txt").ok() &&
            ReadText(system, "x\\データ\\z\\copy.txt") == "three",
        "copy replaces a read-only file");
  // The target differs from the source only by being absolute and upper-case, so on this
  // case-insensitive file system it is the same file. The copy must succeed and leave the content
  // "three" intact.
  Check(system.CopyOneFile("plain.txt", root + "\\PLAIN.TXT").ok() &&
            ReadText(system, "plain.txt") == "three",
        "copying a file onto itself succeeds and keeps it");
  // Description files as editors save them: UTF-16 with its byte order mark,
  // the ANSI code page; both are read as UTF-8.
  const std::wstring wide = L"\xFEFF[General]\r\nName=\x30C7\x30E2\r\n";
  // The string's raw bytes, byte order mark included, are written; wchar_t is two bytes on
  // Windows, so the file is UTF-16LE.
  WriteText("utf16.inf",
            std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof(wchar_t)));
  // The expected text has no byte order mark, so the reader must drop it while converting.
  Check(ReadText(system, "utf16.inf") == "[General]\r\nName=デモ\r\n",
        "a UTF-16 file is read as UTF-8");
  const std::string ansi = "Name=caf\xE9";
  wchar_t decoded[16] = {};
  // The expectation is derived from the current ANSI code page rather than written out, so the
  // check holds whatever code page Wine runs with.
  const int length =
      MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), decoded, 16);
  WriteText("ansi.inf", ansi);
  Check(ReadText(system, "ansi.inf") ==
            kestrin::Narrow(std::wstring_view(decoded, static_cast<size_t>(length))),
        "a file in the ANSI code page is read as UTF-8");
  WriteText("utf8.inf", "Name=デモ");
  // UTF-8 without a byte order mark must come back byte for byte, not be reinterpreted as a code
  // page.
  Check(ReadText(system, "utf8.inf") == "Name=デモ", "a UTF-8 file is read as it is");

  // A missing source must fail, must name the missing file in its message, and must leave no
  // target behind.
  const plat::TStatus missing = system.CopyOneFile("none.txt", "x\\target.txt");
  Check(!missing.ok() && missing.message().find("none.txt") != std::string::npos &&
            !system.FileExists("x\\target.txt"),
        "copy of a missing file fails with a text that names it");
  // CheckSourceFile accepts a regular file, names a missing one in its message, and refuses the
  // folder x.
  const plat::TStatus absent = system.CheckSourceFile("x\\none.txt");
  Check(system.CheckSourceFile("plain.txt").ok() && !absent.ok() &&
            absent.message().find("none.txt") != std::string::npos &&
            !system.CheckSourceFile("x").ok(),
        "CheckSourceFile accepts a file, names a missing one, refuses a folder");
}

void CheckDeleting(kestrin::TWin32InstallerSystem& system) {
  // sub.txt is a folder whose name matches *.txt; the nested inner\x.bin makes it non-empty, so
  // deleting it requires going through its content.
  system.CreateFolders("d\\sub.txt\\inner");
  for (const char* name :
       {"d\\a.txt", "d\\B.TXT", "d\\c.dat", "d\\sub.txt\\inner\\x.bin", "d\\readonly.txt"}) {
    WriteText(name, "x");
  }
  // A read-only match, which must still be deleted.
  SetFileAttributesW(L"d\\readonly.txt", FILE_ATTRIBUTE_READONLY);
  Check(system.DeleteMatching("d\\*.txt").ok(), "DeleteMatching *.txt succeeds");
  Check(!system.FileExists("d\\a.txt") && !system.FileExists("d\\B.TXT") &&
            !system.FileExists("d\\readonly.txt") && !system.FolderExists("d\\sub.txt") &&
            system.FileExists("d\\c.dat"),
        "DeleteMatching deletes matching files, read-only ones and folders with content only");
  // A pattern with no wildcard, written in a different case from the file c.dat.
  Check(system.DeleteMatching("d\\C.DAT").ok() && !system.FileExists("d\\c.dat"),
        "a plain name matches without regard to case");
  // A folder that does not exist yields no matches, and that counts as success, not an error.
  Check(system.DeleteMatching("no such folder\\*.txt").ok(), "nothing matching is success");

  // A link to a folder goes; what it points to stays.
  system.CreateFolders("target");
  // Content in the link's target, so deleting the link can be shown to leave the target untouched.
  WriteText("target\\keep.txt", "keep");
  // Some Wine versions report success without making the link.
  if (CreateSymbolicLinkW(L"link", L"target", SYMBOLIC_LINK_FLAG_DIRECTORY) &&
      system.FolderExists("link")) {
    Check(!system.RemoveEmptyFolder("link"), "a link is no empty folder");
    Check(system.DeleteMatching("link").ok() && !system.FolderExists("link") &&
              system.FileExists("target\\keep.txt"),
          "DeleteMatching deletes a link, not what it points to");
  } else {
    // Skipped rather than failed, so runs on systems that make no folder links still pass.
    std::printf("SKIP: links to folders (the system made none)\n");
  }

  // A folder holding a file must be kept, and the file with it.
  Check(!system.RemoveEmptyFolder("target") && system.FileExists("target\\keep.txt"),
        "RemoveEmptyFolder keeps a folder with content");
  // With its only file deleted, target is empty, so the next call must remove it.
  system.DeleteMatching("target\\keep.txt");
  Check(system.RemoveEmptyFolder("target") && !system.FolderExists("target"),
        "RemoveEmptyFolder removes an empty folder");
  Check(!system.RemoveEmptyFolder("target"), "RemoveEmptyFolder of a missing folder is false");
}

// Everything is written under base, which DeleteRegKeyTree removes with its sub-keys at the end,
// so the next run starts without these keys.
void CheckRegistry(kestrin::TWin32InstallerSystem& system) {
  using kestrin::TRegRoot;
  const std::string base = "Software\\KestrinSystemCheck";
  const std::string key = base + "\\A\\B";
  // On a run that starts without the keys, A and B do not exist yet, so the write must create both
  // levels.
  Check(system.WriteRegString(TRegRoot::kCurrentUser, key, "Name", "デモ Plug") &&
            system.ReadRegString(TRegRoot::kCurrentUser, key, "Name") == "デモ Plug",
        "registry string written and read back, outside ASCII");

  // Values written by others: no terminating null; not a string.
  kestrin::TRegKey opened;
  // The following values are written through Win32 directly, bypassing the system class's own
  // writer, to mimic values left by other programs.
  RegOpenKeyExW(HKEY_CURRENT_USER, kestrin::Widen(key).c_str(), 0, KEY_SET_VALUE, opened.Receive());
  // Three characters with no terminating zero; sizeof gives 6 bytes, so the stored data length
  // leaves out any terminator.
  const wchar_t unterminated[] = {L'a', L'b', L'c'};
  RegSetValueExW(opened.Get(), L"Raw", 0, REG_SZ, reinterpret_cast<const BYTE*>(unterminated),
                 sizeof unterminated);
  const DWORD number = 7;
  RegSetValueExW(opened.Get(), L"Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                 sizeof number);
  // The raw key is closed before the system class reads the values.
  opened.Reset();
  Check(system.ReadRegString(TRegRoot::kCurrentUser, key, "Raw") == "abc",
        "a string without its terminating null is read whole");
  // Each case must give an empty result: a value of a non-string type, a missing value, and a
  // missing key.
  Check(!system.ReadRegString(TRegRoot::kCurrentUser, key, "Number") &&
            !system.ReadRegString(TRegRoot::kCurrentUser, key, "Missing") &&
            !system.ReadRegString(TRegRoot::kCurrentUser, base + "\\None", "Name"),
        "no string for a number, a missing value or a missing key");

  Check(system.DeleteRegKeyTree(TRegRoot::kCurrentUser, base) &&
            !system.ReadRegString(TRegRoot::kCurrentUser, key, "Name"),
        "DeleteRegKeyTree removes a key with its sub-keys");
  kestrin::TRegKey gone;
  // Opening base through Win32 shows that the key itself, not only its values, is gone; a missing
  // key gives ERROR_FILE_NOT_FOUND.
  const LSTATUS reopened =
      RegOpenKeyExW(HKEY_CURRENT_USER, kestrin::Widen(base).c_str(), 0, KEY_READ, gone.Receive());
  Check(reopened == ERROR_FILE_NOT_FOUND, "the deleted key itself is gone");
  // Deleting a tree that is already gone still reports success.
  Check(system.DeleteRegKeyTree(TRegRoot::kCurrentUser, base), "deleting a missing key is true");
  Check(!system.DeleteRegKeyTree(TRegRoot::kCurrentUser, ""), "an empty key name deletes nothing");
}

void CheckSystem(kestrin::TWin32InstallerSystem& system) {
  // A known error code is set so that LastErrorText has a system message to format; the check then
  // requires no trailing CR or LF.
  SetLastError(ERROR_FILE_NOT_FOUND);
  const std::string text = system.LastErrorText();
  Check(!text.empty() && text.back() != '\n' && text.back() != '\r',
        "LastErrorText gives the system's text without a line break");
  Check(system.UserLanguageAbbrev().size() == 3, "the user's language has three letters");
  Check(system.IsNtAboveVersion4(), "the system is of the NT family above version 4");
  Check(system.FindTopWindow("KestrinNoSuchWindowClass") == 0, "no window of an unknown class");
  // The path must end with this executable's file name, so renaming the binary makes this check
  // fail.
  Check(system.ProgramPath().ends_with("kestrin_system_check.exe"), "the program's own path");
}

}  // namespace

int main() {
  kestrin::TWin32InstallerSystem system;
  // The folder the program was started in, taken before any check changes it; CheckPathsAndFiles
  // then sets it back and tests against it.
  const std::string root = system.CurrentFolder();
  CheckPathsAndFiles(system, root);
  CheckDeleting(system);
  CheckRegistry(system);
  CheckSystem(system);
  std::printf("%d passed, %d failed\n", passed, failed);
  // 1 when any single check failed, 0 when all passed.
  return failed == 0 ? 0 : 1;
}
