#include "installer/win32/win32_installer_system.h"

#include <windows.h>
// After windows.h, which they need.
#include <shellapi.h>
#include <shlobj.h>

#include <cstring>
#include <memory>
#include <vector>

#include "installer/install_paths.h"
#include "installer/wildcard.h"
#include "installer/win32/wide_text.h"
#include "installer/win32/win32_handle.h"

namespace kestrin {
namespace {

// Frees a buffer that FormatMessageW allocated.
struct TLocalFree {
  void operator()(wchar_t* buffer) const { LocalFree(buffer); }
};

// The system's text for an error code, without the trailing line break.
std::string ErrorText(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  const std::unique_ptr<wchar_t, TLocalFree> owned(buffer);
  std::wstring text;
  if (length != 0 && owned) text.assign(owned.get(), length);
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ')) {
    text.pop_back();
  }
  if (text.empty()) return "Error " + std::to_string(code);
  return Narrow(text);
}

// A failure of a call about `what`: the code of the system's error `code`,
// and `what` with the system's text as the message.
plat::TStatus Failure(const std::string& what, DWORD code) {
  return plat::TStatus(plat::CodeOfSystemError(code), what + ": " + ErrorText(code));
}

// A failure of a call about `path`, with the error of the last call.
plat::TStatus PathFailure(const std::wstring& path) {
  return Failure(Narrow(path), GetLastError());
}

HKEY RootKey(TRegRoot root) {
  return root == TRegRoot::kCurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}

// The attributes of `path`; INVALID_FILE_ATTRIBUTES when it does not exist.
DWORD Attributes(const std::wstring& path) { return GetFileAttributesW(path.c_str()); }

bool IsFolder(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsLink(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// `folder` followed by "\" unless it ends with a separator.
std::wstring WithBackslash(std::wstring folder) {
  if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
  return folder;
}

// Deletes one directory entry. A folder loses its content first, unless it is
// a link: then only the link goes. A read-only file is made writable first.
plat::TStatus DeleteEntry(const std::wstring& path, DWORD attributes);

// Deletes everything inside `folder`; the first failure is reported, the
// other entries are still deleted.
plat::TStatus DeleteContent(const std::wstring& folder) {
  plat::TStatus result = plat::TStatus::Ok();
  WIN32_FIND_DATAW found{};
  const std::wstring prefix = WithBackslash(folder);
  TFindHandle search(FindFirstFileW((prefix + L"*").c_str(), &found));
  if (!search) {
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND) return result;
    return Failure(Narrow(folder), code);
  }
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    plat::TStatus status = DeleteEntry(prefix + name, found.dwFileAttributes);
    if (!status.ok() && result.ok()) result = std::move(status);
  } while (FindNextFileW(search.Get(), &found));
  return result;
}

plat::TStatus DeleteEntry(const std::wstring& path, DWORD attributes) {
  if (IsFolder(attributes)) {
    plat::TStatus result = IsLink(attributes) ? plat::TStatus::Ok() : DeleteContent(path);
    if (!RemoveDirectoryW(path.c_str()) && result.ok()) result = PathFailure(path);
    return result;
  }
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  }
  if (!DeleteFileW(path.c_str())) return PathFailure(path);
  return plat::TStatus::Ok();
}

// True when both names lead to the same file.
bool SameFile(const std::wstring& a, const std::wstring& b) {
  const auto open = [](const std::wstring& path) {
    return TFileHandle(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  };
  const TFileHandle first = open(a);
  const TFileHandle second = open(b);
  if (!first || !second) return false;
  BY_HANDLE_FILE_INFORMATION infoA{};
  BY_HANDLE_FILE_INFORMATION infoB{};
  if (!GetFileInformationByHandle(first.Get(), &infoA) ||
      !GetFileInformationByHandle(second.Get(), &infoB)) {
    return false;
  }
  return infoA.dwVolumeSerialNumber == infoB.dwVolumeSerialNumber &&
         infoA.nFileIndexHigh == infoB.nFileIndexHigh && infoA.nFileIndexLow == infoB.nFileIndexLow;
}

// The text of a description file as UTF-8: UTF-16 with its byte order mark
// and text in the ANSI code page (anything that is not valid UTF-8) are
// converted; UTF-8 stays as it is.
std::string DescriptionText(std::string bytes) {
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    std::wstring wide((bytes.size() - 2) / sizeof(wchar_t), L'\0');
    std::memcpy(wide.data(), bytes.data() + 2, wide.size() * sizeof(wchar_t));
    return Narrow(wide);
  }
  if (bytes.empty()) return bytes;
  const int size = static_cast<int>(bytes.size());
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0) > 0) {
    return bytes;
  }
  const int needed = MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, nullptr, 0);
  if (needed <= 0) return bytes;
  std::wstring wide(static_cast<size_t>(needed), L'\0');
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, wide.data(), needed);
  return Narrow(wide);
}

// A process opened for waiting; the handle is closed with the object.
class TWin32HostProcess : public THostProcess {
 public:
  explicit TWin32HostProcess(TKernelHandle process) : process_(std::move(process)) {}
  bool WaitForExit(uint32_t milliseconds) override {
    return WaitForSingleObject(process_.Get(), milliseconds) == WAIT_OBJECT_0;
  }

 private:
  TKernelHandle process_;
};

}  // namespace

std::string TWin32InstallerSystem::FullPath(std::string_view name) const {
  const std::wstring wide = Widen(name);
  if (wide.empty()) return {};
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length =
        GetFullPathNameW(wide.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    if (length == 0) return {};
    if (length < buffer.size()) return Narrow(std::wstring_view(buffer.data(), length));
    buffer.resize(length);
  }
}

std::string TWin32InstallerSystem::CurrentFolder() const {
  const DWORD needed = GetCurrentDirectoryW(0, nullptr);
  if (needed == 0) return {};
  std::vector<wchar_t> buffer(needed);
  const DWORD length = GetCurrentDirectoryW(needed, buffer.data());
  if (length == 0 || length >= needed) return {};
  return Narrow(std::wstring_view(buffer.data(), length));
}

bool TWin32InstallerSystem::SetCurrentFolder(std::string_view folder) {
  return SetCurrentDirectoryW(Widen(folder).c_str()) != FALSE;
}

std::string TWin32InstallerSystem::ProgramPath() const {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length =
        GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) return Narrow(std::wstring_view(buffer.data(), length));
    buffer.resize(buffer.size() * 2);
  }
}

std::string TWin32InstallerSystem::DesktopFolder() const {
  wchar_t buffer[MAX_PATH] = {};
  if (FAILED(
          SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, SHGFP_TYPE_CURRENT, buffer))) {
    return {};
  }
  std::wstring folder = buffer;
  // The root of a drive keeps its separator; other folders have none.
  if (folder.size() > 3 && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
  return Narrow(folder);
}

bool TWin32InstallerSystem::FileExists(std::string_view path) const {
  const DWORD attributes = Attributes(Widen(path));
  return attributes != INVALID_FILE_ATTRIBUTES && !IsFolder(attributes);
}

bool TWin32InstallerSystem::FolderExists(std::string_view path) const {
  return IsFolder(Attributes(Widen(path)));
}

plat::TStatus TWin32InstallerSystem::ReadFile(std::string_view path, std::string& contents) const {
  const std::wstring wide = Widen(path);
  const TFileHandle file(CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return PathFailure(wide);
  std::string text;
  char chunk[16384];
  for (;;) {
    DWORD read = 0;
    if (!::ReadFile(file.Get(), chunk, sizeof chunk, &read, nullptr)) return PathFailure(wide);
    if (read == 0) break;
    text.append(chunk, read);
  }
  contents = DescriptionText(std::move(text));
  return plat::TStatus::Ok();
}

plat::TStatus TWin32InstallerSystem::CheckSourceFile(std::string_view path) const {
  const std::wstring source = Widen(path);
  const TFileHandle file(CreateFileW(source.c_str(), GENERIC_READ,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return PathFailure(source);
  return plat::TStatus::Ok();
}

plat::TStatus TWin32InstallerSystem::CopyOneFile(std::string_view from, std::string_view to) {
  const std::wstring source = Widen(from);
  const std::wstring target = Widen(to);
  // CopyFileW refuses to copy a file onto itself (the source is open).
  if (Attributes(target) != INVALID_FILE_ATTRIBUTES && SameFile(source, target)) {
    return plat::TStatus::Ok();
  }
  // A read-only file left by an earlier install is replaced too.
  const DWORD targetAttributes = Attributes(target);
  if (targetAttributes != INVALID_FILE_ATTRIBUTES && !IsFolder(targetAttributes) &&
      (targetAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
    SetFileAttributesW(target.c_str(), targetAttributes & ~FILE_ATTRIBUTE_READONLY);
  }
  if (CopyFileW(source.c_str(), target.c_str(), FALSE)) return plat::TStatus::Ok();
  const DWORD code = GetLastError();
  // The error names the file it is about: a missing source, else the target.
  const bool sourceMissing = Attributes(source) == INVALID_FILE_ATTRIBUTES;
  return Failure(Narrow(sourceMissing ? source : target), code);
}

plat::TStatus TWin32InstallerSystem::CreateFolders(std::string_view folder) {
  std::wstring path = Widen(FullPath(folder));
  while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
  if (path.empty()) return Failure(std::string(folder), GetLastError());
  if (IsFolder(Attributes(path))) return plat::TStatus::Ok();
  // The folders above first, up to one that exists (at the latest the root).
  std::vector<std::wstring> missing;
  for (std::wstring current = path; !current.empty() && !IsFolder(Attributes(current));) {
    missing.push_back(current);
    const size_t cut = current.find_last_of(L"\\/");
    if (cut == std::wstring::npos) break;
    current.resize(cut);
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (CreateDirectoryW(it->c_str(), nullptr)) continue;
    const DWORD code = GetLastError();
    // Made meanwhile by someone else is fine; a file of that name is not.
    if (code != ERROR_ALREADY_EXISTS || !IsFolder(Attributes(*it))) {
      return Failure(Narrow(*it), code);
    }
  }
  if (!IsFolder(Attributes(path))) return PathFailure(path);
  return plat::TStatus::Ok();
}

plat::TStatus TWin32InstallerSystem::DeleteMatching(std::string_view pattern) {
  const std::string full = FullPath(pattern);
  const std::string last = FileNamePart(full);
  if (last.empty() || last == "." || last == "..") return plat::TStatus::Ok();
  const std::wstring folder = Widen(FolderPart(full));

  // Every entry of the folder, matched by its long name only.
  std::vector<std::pair<std::wstring, DWORD>> matches;
  WIN32_FIND_DATAW found{};
  {
    TFindHandle search(FindFirstFileW((WithBackslash(folder) + L"*").c_str(), &found));
    if (!search) {
      const DWORD code = GetLastError();
      // No such folder, or an empty one: nothing matches.
      if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return plat::TStatus::Ok();
      return Failure(Narrow(folder), code);
    }
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      if (MatchesWildcard(last, Narrow(name))) {
        matches.emplace_back(WithBackslash(folder) + name, found.dwFileAttributes);
      }
    } while (FindNextFileW(search.Get(), &found));
  }
  plat::TStatus result = plat::TStatus::Ok();
  for (const auto& [path, attributes] : matches) {
    plat::TStatus status = DeleteEntry(path, attributes);
    if (!status.ok() && result.ok()) result = std::move(status);
  }
  return result;
}

bool TWin32InstallerSystem::RemoveEmptyFolder(std::string_view folder) {
  const std::wstring path = Widen(folder);
  const DWORD attributes = Attributes(path);
  // A link to a folder is no folder of its own: removing it would not tell
  // whether its target is empty.
  if (!IsFolder(attributes) || IsLink(attributes)) return false;
  return RemoveDirectoryW(path.c_str()) != FALSE;
}

std::optional<std::string> TWin32InstallerSystem::ReadRegString(TRegRoot root, std::string_view key,
                                                                std::string_view value) const {
  TRegKey opened;
  if (RegOpenKeyExW(RootKey(root), Widen(key).c_str(), 0, KEY_QUERY_VALUE, opened.Receive()) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  const std::wstring name = Widen(value);
  DWORD type = 0;
  DWORD size = 0;
  if (RegQueryValueExW(opened.Get(), name.c_str(), nullptr, &type, nullptr, &size) !=
          ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ)) {
    return std::nullopt;
  }
  // The value may lack its terminating null; room for one more is kept.
  std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
  DWORD bytes = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
  if (RegQueryValueExW(opened.Get(), name.c_str(), nullptr, &type,
                       reinterpret_cast<BYTE*>(buffer.data()), &bytes) != ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ)) {
    return std::nullopt;
  }
  std::wstring text(buffer.data(), bytes / sizeof(wchar_t));
  const size_t end = text.find(L'\0');
  if (end != std::wstring::npos) text.resize(end);
  return Narrow(text);
}

bool TWin32InstallerSystem::WriteRegString(TRegRoot root, std::string_view key,
                                           std::string_view value, std::string_view data) {
  TRegKey created;
  if (RegCreateKeyExW(RootKey(root), Widen(key).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_SET_VALUE, nullptr, created.Receive(), nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const std::wstring text = Widen(data);
  const DWORD bytes = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
  return RegSetValueExW(created.Get(), Widen(value).c_str(), 0, REG_SZ,
                        reinterpret_cast<const BYTE*>(text.c_str()), bytes) == ERROR_SUCCESS;
}

bool TWin32InstallerSystem::DeleteRegKeyTree(TRegRoot root, std::string_view key) {
  const std::wstring name = Widen(key);
  // An empty name would empty the whole root.
  if (name.empty()) return false;
  const LSTATUS status = RegDeleteTreeW(RootKey(root), name.c_str());
  return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

int TWin32InstallerSystem::ShowMessageBox(std::string_view text, std::string_view caption,
                                          unsigned flags) {
  return MessageBoxW(GetActiveWindow(), Widen(text).c_str(), Widen(caption).c_str(), flags);
}

std::string TWin32InstallerSystem::UserLanguageAbbrev() const {
  wchar_t buffer[16] = {};
  const LCID locale = MAKELCID(GetUserDefaultLangID(), SORT_DEFAULT);
  const int length = GetLocaleInfoW(locale, LOCALE_SABBREVLANGNAME, buffer, 16);
  if (length <= 1) return {};
  return Narrow(std::wstring_view(buffer, static_cast<size_t>(length - 1)));
}

bool TWin32InstallerSystem::IsNtAboveVersion4() const {
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  if (!GetVersionExW(&version)) return false;
  return version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion > 4;
}

std::string TWin32InstallerSystem::LastErrorText() const { return ErrorText(GetLastError()); }

TWindowId TWin32InstallerSystem::FindTopWindow(std::string_view className) const {
  return reinterpret_cast<TWindowId>(FindWindowW(Widen(className).c_str(), nullptr));
}

std::unique_ptr<THostProcess> TWin32InstallerSystem::OpenWindowProcess(TWindowId window) {
  DWORD processId = 0;
  if (GetWindowThreadProcessId(reinterpret_cast<HWND>(window), &processId) == 0 || processId == 0) {
    return nullptr;
  }
  TKernelHandle process(OpenProcess(SYNCHRONIZE, FALSE, processId));
  if (!process) return nullptr;
  return std::make_unique<TWin32HostProcess>(std::move(process));
}

bool TWin32InstallerSystem::PostCommand(TWindowId window, uint32_t commandId) {
  return PostMessageW(reinterpret_cast<HWND>(window), WM_COMMAND, commandId, 0) != FALSE;
}

bool TWin32InstallerSystem::ShellOpen(std::string_view path) {
  const HINSTANCE result =
      ShellExecuteW(nullptr, L"open", Widen(path).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  return reinterpret_cast<INT_PTR>(result) > 32;
}

bool TWin32InstallerSystem::StartProgram(std::string_view path, std::string_view workingFolder) {
  const std::wstring program = Widen(path);
  const std::wstring folder = Widen(workingFolder);
  // The command line is the quoted program path; CreateProcessW may write to it.
  std::wstring commandLine = L"\"" + program + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      folder.empty() ? nullptr : folder.c_str(), &startup, &started)) {
    return false;
  }
  const TKernelHandle process(started.hProcess);
  const TKernelHandle thread(started.hThread);
  return true;
}

}  // namespace kestrin
