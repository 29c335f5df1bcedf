/*
 * Reads and writes whole files, with separate Windows and POSIX paths. WriteWholeFileSafely writes
 * the data into a fresh temporary file beside the target, flushes it to disk and renames it over
 * the target, so the target holds either its old content or the whole new content. On every
 * failure after the temporary file is created, that file is deleted again. ReadWholeFile fills its
 * output only on full success and tells a missing file apart from other failures.
 */
#include "plugin/settings/atomic_file.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#endif

namespace {

// Shared by all threads; together with the process id it keeps temporary names distinct within a
// process and across processes.
std::atomic<unsigned> g_tempCounter{0};

#ifdef _WIN32
std::string LastErrorText(DWORD code) {
  char* buffer = nullptr;
  DWORD len = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<char*>(&buffer), 0, nullptr);
  std::string text = len && buffer ? std::string(buffer, len) : std::string();
  if (buffer) LocalFree(buffer);
  // Trailing CR, LF, spaces and periods are dropped so the text can follow a colon; when no text
  // is found the result is "error" and the code.
  while (!text.empty() &&
         (text.back() == '\r' || text.back() == '\n' || text.back() == ' ' || text.back() == '.'))
    text.pop_back();
  if (text.empty()) text = "error " + std::to_string(code);
  return text;
}
#else
std::string ErrnoText(int code) { return std::strerror(code); }
#endif

#ifndef _WIN32
std::string FolderPart(const std::string& path) {
  // Keeps the trailing slash; a bare file name gives empty, which the caller replaces with ".".
  size_t pos = path.find_last_of("/");
  return pos == std::string::npos ? std::string() : path.substr(0, pos + 1);
}
#endif

// For example, /data/app.ini in process 42 with the counter at 3 gives /data/app.ini.~42_3.tmp.
std::string TempName(const std::string& path) {
#ifdef _WIN32
  unsigned long pid = GetCurrentProcessId();
#else
  unsigned long pid = static_cast<unsigned long>(getpid());
#endif
  // Same folder as the target so that the rename stays on one volume.
  return path + ".~" + std::to_string(pid) + "_" + std::to_string(g_tempCounter++) + ".tmp";
}

}  // namespace

// True only for an existing regular file; a directory or an empty path gives false.
bool FileExistsAt(const std::string& path) {
  if (path.empty()) return false;
#ifdef _WIN32
  DWORD attr = GetFileAttributesA(path.c_str());
  return attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_DIRECTORY);
#else
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
#endif
}

bool ReadWholeFile(const std::string& path, std::string& out, bool* missing) {
  out.clear();
  if (missing) *missing = false;
  if (path.empty()) {
    if (missing) *missing = true;
    return false;
  }
#ifdef _WIN32
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    DWORD code = GetLastError();
    // Only not-found codes set *missing, so a locked or unreadable file reports failure without
    // counting as absent.
    if (missing) *missing = code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
    return false;
  }
  char buffer[65536];
  DWORD got = 0;
  bool ok = true;
  for (;;) {
    if (!ReadFile(h, buffer, sizeof buffer, &got, nullptr)) {
      ok = false;
      break;
    }
    if (got == 0) break;
    out.append(buffer, got);
  }
  CloseHandle(h);
  // On a read error the partly read data is discarded, so out is empty whenever false is returned.
  if (!ok) out.clear();
  return ok;
#else
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (missing) *missing = errno == ENOENT || errno == ENOTDIR;
    return false;
  }
  struct stat st;
  // A directory or other non-regular file is refused without being marked missing.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return false;
  }
  char buffer[65536];
  bool ok = true;
  for (;;) {
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0) {
      // A read interrupted by a signal is retried rather than treated as a failure.
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    if (got == 0) break;
    out.append(buffer, static_cast<size_t>(got));
  }
  close(fd);
  if (!ok) out.clear();
  return ok;
#endif
}

TStatus WriteWholeFileSafely(const std::string& path, std::string_view data) {
  if (path.empty()) return TStatus::Fail("Cannot write file: no file name");
  const std::string temp = TempName(path);
#ifdef _WIN32
  // A read-only file is not replaced (as writing it in place would fail).
  DWORD attr = GetFileAttributesA(path.c_str());
  // A read-only target fails up front with an access-denied text, before any temporary file is
  // made.
  if (attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_READONLY) &&
      !(attr & FILE_ATTRIBUTE_DIRECTORY))
    return TStatus::Fail("Cannot write file " + path + ": " + LastErrorText(ERROR_ACCESS_DENIED));
  // CREATE_NEW fails if the name is already taken, so an existing file is never overwritten as the
  // temporary one.
  HANDLE h = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE)
    return TStatus::Fail("Cannot create file " + path + ": " + LastErrorText(GetLastError()));
  size_t done = 0;
  while (done < data.size()) {
    // WriteFile takes a DWORD length, so the data is written in pieces of at most 1 MiB.
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(data.size() - done, 1u << 20));
    DWORD wrote = 0;
    // A write of zero bytes counts as failure; otherwise the loop could spin without making
    // progress.
    if (!WriteFile(h, data.data() + done, chunk, &wrote, nullptr) || wrote == 0) {
      DWORD code = GetLastError();
      CloseHandle(h);
      DeleteFileA(temp.c_str());
      return TStatus::Fail("Cannot write file " + path + ": " + LastErrorText(code));
    }
    done += wrote;
  }
  // Flushed before the rename, so the target's name never points at data not yet on disk.
  if (!FlushFileBuffers(h)) {
    DWORD code = GetLastError();
    CloseHandle(h);
    DeleteFileA(temp.c_str());
    return TStatus::Fail("Cannot write file " + path + ": " + LastErrorText(code));
  }
  CloseHandle(h);
  // REPLACE_EXISTING lets the move overwrite the target; WRITE_THROUGH makes the call return only
  // after the move has been written to disk.
  if (!MoveFileExA(temp.c_str(), path.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DWORD code = GetLastError();
    DeleteFileA(temp.c_str());
    return TStatus::Fail("Cannot write file " + path + ": " + LastErrorText(code));
  }
  return TStatus::Ok();
#else
  // Keep the permission bits of the file being replaced.
  mode_t mode = 0666;
  struct stat st;
  bool hadTarget = stat(path.c_str(), &st) == 0;
  if (hadTarget && S_ISREG(st.st_mode)) {
    // Only the permission bits are kept; the file type bits are masked off.
    mode = st.st_mode & 07777;
    // A file this process may not write is not replaced either (as writing it in place
    // would fail). Root may write any file, so for root this never triggers.
    if (access(path.c_str(), W_OK) != 0)
      return TStatus::Fail("Cannot write file " + path + ": " + ErrnoText(errno));
  }
  // O_EXCL refuses a name that already exists, like CREATE_NEW on Windows.
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) return TStatus::Fail("Cannot create file " + path + ": " + ErrnoText(errno));
  // open applies the process umask to mode, so fchmod restores the target's bits exactly; a new
  // file keeps 0666 less the umask.
  if (hadTarget && S_ISREG(st.st_mode)) (void)fchmod(fd, mode);
  auto fail = [&](int code) {
    close(fd);
    unlink(temp.c_str());
    return TStatus::Fail("Cannot write file " + path + ": " + ErrnoText(code));
  };
  size_t done = 0;
  while (done < data.size()) {
    ssize_t wrote = write(fd, data.data() + done, data.size() - done);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    // A write that returns 0 would loop forever, so it is reported as an I/O error.
    if (wrote == 0) return fail(EIO);
    done += static_cast<size_t>(wrote);
  }
  if (fsync(fd) != 0) return fail(errno);
  // close can report a write error too, so it is checked; this is handled apart from fail because
  // the descriptor is already closed.
  if (close(fd) != 0) {
    int code = errno;
    unlink(temp.c_str());
    return TStatus::Fail("Cannot write file " + path + ": " + ErrnoText(code));
  }
  // rename replaces an existing target in one step, so readers see either the old file or the new
  // one.
  if (rename(temp.c_str(), path.c_str()) != 0) {
    int code = errno;
    unlink(temp.c_str());
    return TStatus::Fail("Cannot write file " + path + ": " + ErrnoText(code));
  }
  // Make the rename itself durable (best effort).
  std::string folder = FolderPart(path);
  // Syncing the folder records the new directory entry; a failure here is ignored because the data
  // is already in place.
  int dfd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    (void)fsync(dfd);
    close(dfd);
  }
  return TStatus::Ok();
#endif
}
