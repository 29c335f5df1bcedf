// Files, temporary files and paths on Win32.
#include "platform/files.h"

#include <windows.h>

#include <algorithm>
#include <atomic>

namespace plat {

namespace {

// Reads move at most this much per call, writes at most kWriteChunkBytes.
constexpr DWORD kReadChunkBytes = 65536;
// 1 << 20 is 1 MiB. A 2.5 MiB write therefore goes out in chunks of 1 MiB, 1 MiB and 0.5 MiB, each
// fitting a DWORD.
constexpr std::size_t kWriteChunkBytes = std::size_t{1} << 20;

// Closes a file handle when it goes out of scope.
class TFile {
 public:
  // Takes ownership of `handle`. INVALID_HANDLE_VALUE, which CreateFileA returns on failure, marks
  // it as empty.
  explicit TFile(HANDLE handle) : handle_(handle) {}
  ~TFile() { Close(); }
  TFile(const TFile&) = delete;
  TFile& operator=(const TFile&) = delete;
  HANDLE Get() const { return handle_; }
  bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  // Resets the member after closing, so an early Close followed by the destructor closes only
  // once.
  void Close() {
    if (Valid()) ::CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE handle_;
};

// A name beside `path` that no other writer of this process or another one
// uses at the same time.
std::string BesideName(const std::string& path) {
  // The process id separates processes and the counter separates calls within one. For example,
  // "a.txt" becomes "a.txt.~1234_0.tmp" for process 1234, and "a.txt.~1234_1.tmp" on the next
  // call.
  static std::atomic<unsigned> counter{0};
  return path + ".~" + std::to_string(static_cast<unsigned long>(::GetCurrentProcessId())) + "_" +
         std::to_string(counter.fetch_add(1)) + ".tmp";
}

SystemError LastError() { return static_cast<SystemError>(::GetLastError()); }

}  // namespace

bool FileExists(std::string_view path) {
  if (path.empty()) return false;
  const DWORD attributes = ::GetFileAttributesA(std::string(path).c_str());
  // Directories count as absent, so only files give true.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

TStatus ReadWholeFile(std::string_view path, std::string& contents) {
  // `contents` ends empty on every failure, and also at the start.
  contents.clear();
  const std::string name(path);
  if (name.empty()) return TStatus::NotFound("Cannot read file: no file name");
  const std::string context = "Cannot read file " + name;
  // Other handles may keep writing while this one reads. The content read is whatever the file
  // holds as the reads reach it.
  TFile file(::CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) return StatusFromSystemError(LastError(), context);
  // The 64 KiB buffer is on the stack and reused for each read.
  char buffer[kReadChunkBytes];
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(file.Get(), buffer, sizeof buffer, &got, nullptr)) {
      const SystemError error = LastError();
      contents.clear();
      return StatusFromSystemError(error, context);
    }
    // A successful read of zero bytes means end of file.
    if (got == 0) break;
    contents.append(buffer, got);
  }
  return TStatus::Ok();
}

TStatus WriteWholeFileSafely(std::string_view path, std::string_view data) {
  const std::string name(path);
  if (name.empty()) return TStatus::InvalidArgument("Cannot write file: no file name");
  const std::string context = "Cannot write file " + name;
  // A read-only file is not replaced (as writing it in place would fail).
  const DWORD attributes = ::GetFileAttributesA(name.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return StatusFromSystemError(ERROR_ACCESS_DENIED, context);
  }
  // CREATE_NEW fails if that name already exists, so another writer's temporary file is never
  // overwritten.
  const std::string beside = BesideName(name);
  TFile file(::CreateFileA(beside.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) return StatusFromSystemError(LastError(), "Cannot create file " + name);
  // Closes and deletes the temporary file before reporting the error, so a failed write leaves the
  // target untouched.
  const auto fail = [&](SystemError error) {
    file.Close();
    ::DeleteFileA(beside.c_str());
    return StatusFromSystemError(error, context);
  };
  std::size_t done = 0;
  while (done < data.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min(data.size() - done, kWriteChunkBytes));
    DWORD wrote = 0;
    if (!::WriteFile(file.Get(), data.data() + done, chunk, &wrote, nullptr)) {
      return fail(LastError());
    }
    // A successful call that wrote nothing would make no progress, so it is treated as a fault.
    if (wrote == 0) return fail(ERROR_WRITE_FAULT);
    done += wrote;
  }
  // The data is flushed to disk before the rename, so the target's name only ever points at
  // complete content.
  if (!::FlushFileBuffers(file.Get())) return fail(LastError());
  // The handle was opened without sharing, so it is closed before MoveFileExA moves the file.
  file.Close();
  if (!::MoveFileExA(beside.c_str(), name.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return fail(LastError());
  }
  return TStatus::Ok();
}

std::string TempPath() {
  char path[MAX_PATH + 1] = {};
  const DWORD n = ::GetTempPathA(MAX_PATH + 1, path);
  // 0 is a failure. A value above MAX_PATH is the size the buffer would need, so the path did not
  // fit and an empty string is returned.
  if (n == 0 || n > MAX_PATH) return {};
  std::string out(path, n);
  if (out.back() != '\\') out.push_back('\\');
  return out;
}

// The system uses at most the first three characters of the prefix.
std::string CreateTempFile(std::string_view folder, std::string_view prefix) {
  const std::string dir(folder);
  const std::string pre(prefix);
  char path[MAX_PATH + 1] = {};
  // Unique number 0 makes the system pick a free name and create the empty file. On failure an
  // empty string is returned.
  if (::GetTempFileNameA(dir.c_str(), pre.c_str(), 0, path) == 0) return {};
  return path;
}

char PathSeparator() { return '\\'; }

std::string FullPath(std::string_view path) {
  const std::string p(path);
  const DWORD size = ::GetFullPathNameA(p.c_str(), 0, nullptr, nullptr);
  // The first call, with no buffer, returns the size needed including the terminator. On failure
  // the input comes back unchanged.
  if (size == 0) return p;
  std::string out(size, '\0');
  const DWORD n = ::GetFullPathNameA(p.c_str(), size, out.data(), nullptr);
  // On success the second call returns the length without the terminator. A value of at least
  // `size` means the result no longer fit, so the input is returned.
  if (n == 0 || n >= size) return p;
  out.resize(n);
  return out;
}

// The short form needs an existing file or folder; otherwise the full path.
std::string ShortPath(std::string_view path) {
  const std::string full = FullPath(path);
  const DWORD size = ::GetShortPathNameA(full.c_str(), nullptr, 0);
  // 0 also covers a path that does not exist, which then yields the full path. The two calls
  // follow the same size-then-length protocol as FullPath.
  if (size == 0) return full;
  std::string out(size, '\0');
  const DWORD n = ::GetShortPathNameA(full.c_str(), out.data(), size);
  if (n == 0 || n >= size) return full;
  out.resize(n);
  return out;
}

}  // namespace plat
