// Native backend: temporary files and paths.
#include "platform/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace plat {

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
