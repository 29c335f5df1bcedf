// Temporary files and paths on Win32.
#include "platform/files.h"

#include <windows.h>

namespace plat {

std::string TempPath() {
  char path[MAX_PATH + 1] = {};
  const DWORD n = ::GetTempPathA(MAX_PATH + 1, path);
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
  if (::GetTempFileNameA(dir.c_str(), pre.c_str(), 0, path) == 0) return {};
  return path;
}

char PathSeparator() { return '\\'; }

std::string FullPath(std::string_view path) {
  const std::string p(path);
  const DWORD size = ::GetFullPathNameA(p.c_str(), 0, nullptr, nullptr);
  if (size == 0) return p;
  std::string out(size, '\0');
  const DWORD n = ::GetFullPathNameA(p.c_str(), size, out.data(), nullptr);
  if (n == 0 || n >= size) return p;
  out.resize(n);
  return out;
}

// The short form needs an existing file or folder; otherwise the full path.
std::string ShortPath(std::string_view path) {
  const std::string full = FullPath(path);
  const DWORD size = ::GetShortPathNameA(full.c_str(), nullptr, 0);
  if (size == 0) return full;
  std::string out(size, '\0');
  const DWORD n = ::GetShortPathNameA(full.c_str(), out.data(), size);
  if (n == 0 || n >= size) return full;
  out.resize(n);
  return out;
}

}  // namespace plat
