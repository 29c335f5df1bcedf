// Native backend: files, temporary files and paths.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace plat {

namespace {

// Reads and writes move at most this much per call.
constexpr std::size_t kChunkBytes = 65536;

// Closes a descriptor when it goes out of scope, unless released.
class TDescriptor {
 public:
  explicit TDescriptor(int fd) : fd_(fd) {}
  ~TDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  TDescriptor(const TDescriptor&) = delete;
  TDescriptor& operator=(const TDescriptor&) = delete;
  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }
  // Closes now; false (with errno set) when the system reports an error.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

std::string FolderPart(const std::string& path) {
  const std::size_t pos = path.find_last_of('/');
  return pos == std::string::npos ? std::string() : path.substr(0, pos + 1);
}

// A name beside `path` that no other writer of this process or another one
// uses at the same time.
std::string BesideName(const std::string& path) {
  static std::atomic<unsigned> counter{0};
  return path + ".~" + std::to_string(static_cast<unsigned long>(getpid())) + "_" +
         std::to_string(counter.fetch_add(1)) + ".tmp";
}

SystemError LastError() { return static_cast<SystemError>(errno); }

}  // namespace

bool FileExists(std::string_view path) {
  if (path.empty()) return false;
  struct stat st;
  return ::stat(std::string(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

TStatus ReadWholeFile(std::string_view path, std::string& contents) {
  contents.clear();
  const std::string name(path);
  if (name.empty()) return TStatus::NotFound("Cannot read file: no file name");
  const std::string context = "Cannot read file " + name;
  TDescriptor fd(::open(name.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.Valid()) return StatusFromSystemError(LastError(), context);
  struct stat st;
  if (::fstat(fd.Get(), &st) != 0) return StatusFromSystemError(LastError(), context);
  if (!S_ISREG(st.st_mode)) return StatusFromSystemError(EISDIR, context);
  char buffer[kChunkBytes];
  for (;;) {
    const ssize_t got = ::read(fd.Get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      const SystemError error = LastError();
      contents.clear();
      return StatusFromSystemError(error, context);
    }
    if (got == 0) break;
    contents.append(buffer, static_cast<std::size_t>(got));
  }
  return TStatus::Ok();
}

TStatus WriteWholeFileSafely(std::string_view path, std::string_view data) {
  const std::string name(path);
  if (name.empty()) return TStatus::InvalidArgument("Cannot write file: no file name");
  const std::string context = "Cannot write file " + name;
  // Keep the permission bits of the file being replaced.
  mode_t mode = 0666;
  struct stat st;
  const bool replacing = ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  if (replacing) {
    mode = st.st_mode & 07777;
    // A file this process may not write is not replaced either (as writing it
    // in place would fail). Root may write any file, so for root this never
    // triggers.
    if (::access(name.c_str(), W_OK) != 0) return StatusFromSystemError(LastError(), context);
  }
  const std::string beside = BesideName(name);
  TDescriptor fd(::open(beside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
  if (!fd.Valid()) return StatusFromSystemError(LastError(), "Cannot create file " + name);
  // The new file ends up with the old one's bits, whatever the umask says.
  if (replacing) (void)::fchmod(fd.Get(), mode);
  const auto fail = [&](SystemError error) {
    if (fd.Valid()) fd.Close();
    ::unlink(beside.c_str());
    return StatusFromSystemError(error, context);
  };
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t wrote = ::write(fd.Get(), data.data() + done, data.size() - done);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return fail(LastError());
    }
    if (wrote == 0) return fail(EIO);
    done += static_cast<std::size_t>(wrote);
  }
  if (::fsync(fd.Get()) != 0) return fail(LastError());
  if (!fd.Close()) return fail(LastError());
  if (::rename(beside.c_str(), name.c_str()) != 0) return fail(LastError());
  // Make the rename itself durable (best effort).
  const std::string folder = FolderPart(name);
  TDescriptor dir(
      ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.Valid()) (void)::fsync(dir.Get());
  return TStatus::Ok();
}

std::string TempPath() {
  const char* dir = std::getenv("TMPDIR");
  std::string path = (dir && *dir) ? dir : "/tmp";
  if (path.back() != '/') path += '/';
  return path;
}

std::string CreateTempFile(std::string_view folder, std::string_view prefix) {
  if (folder.empty()) return {};
  std::string base(folder);
  if (base.back() != '/') base += '/';
  base += prefix;
  // Start from a number that differs between processes and calls; O_EXCL
  // makes the name ours, and a taken name moves on to the next number.
  static std::atomic<unsigned> counter{
      static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count() ^
                            (static_cast<unsigned>(getpid()) << 16))};
  for (int attempt = 0; attempt < 10000; ++attempt) {
    char unique[16];
    std::snprintf(unique, sizeof unique, "%06X", counter.fetch_add(1) & 0xFFFFFF);
    std::string path = base + unique + ".tmp";
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      return path;
    }
    if (errno != EEXIST) return {};
  }
  return {};
}

char PathSeparator() { return '/'; }

std::string FullPath(std::string_view path) {
  if (path.empty()) return {};
  std::error_code error;
  std::filesystem::path full = std::filesystem::absolute(std::filesystem::path(path), error);
  if (error) return {};
  return full.lexically_normal().string();
}

std::string ShortPath(std::string_view path) { return FullPath(path); }

}  // namespace plat
