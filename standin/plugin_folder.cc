/*
 * Lists the plug-in libraries in the data folder's plug-in folder, matching file endings without
 * regard to ASCII case, and returns their full paths in sorted order.
 */
#include "standin/plugin_folder.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace standin {
namespace {

// Only A to Z are folded, so the comparison does not depend on the locale.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EndsWithIgnoringCase(std::string_view text, std::string_view ending) {
  if (text.size() < ending.size()) return false;
  const std::string_view tail = text.substr(text.size() - ending.size());
  return std::equal(tail.begin(), tail.end(), ending.begin(),
                    [](char a, char b) { return AsciiLower(a) == AsciiLower(b); });
}

}  // namespace

std::string_view PlugInLibraryExtension() {
#if defined(_WIN32)
  return ".dll";
#else
  return ".so";
#endif
}

std::vector<std::string> FindPlugInLibraries(const std::string& dataFolder,
                                             std::string_view extension) {
  namespace fs = std::filesystem;
  std::vector<std::string> found;
  std::error_code ec;
  const fs::path folder = fs::path(dataFolder) / std::string(kPlugInsFolder);
  // An error opening or advancing the directory ends the walk and keeps what was found so far, so
  // a missing folder gives an empty list.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (!it->is_regular_file(typeError)) continue;
    const std::string name = it->path().filename().string();
    // A name that is only the ending names no library.
    if (name.size() > extension.size() && EndsWithIgnoringCase(name, extension)) {
      found.push_back(it->path().string());
    }
  }
  // All paths share one folder, so sorting them orders by file name.
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace standin
