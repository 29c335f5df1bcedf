/*
 * Small string helpers for joining and splitting paths, and for checking names from the
 * description before they are joined to a destination.
 */
#include "installer/install_paths.h"

namespace kestrin {

bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

std::string WithTrailingSeparator(std::string_view folder, char separator) {
  std::string result(folder);
  // Either separator counts as already present, so "C:/x/" gains nothing.
  if (!result.empty() && !IsPathSeparator(result.back())) result += separator;
  return result;
}

std::string FolderPart(std::string_view path) {
  const size_t last = path.find_last_of("\\/");
  return last == std::string_view::npos ? std::string() : std::string(path.substr(0, last + 1));
}

std::string FileNamePart(std::string_view path) {
  const size_t last = path.find_last_of("\\/");
  return std::string(last == std::string_view::npos ? path : path.substr(last + 1));
}

bool IsContainedRelativeName(std::string_view entry) {
  if (entry.empty() || IsPathSeparator(entry.front())) return false;
  if (entry.find(':') != std::string_view::npos) return false;  // drive or stream name
  size_t start = 0;
  // Because of <=, a name ending in a separator still has its empty last part checked, and start =
  // size + 1 ends the loop.
  while (start <= entry.size()) {
    size_t end = entry.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = entry.size();
    std::string_view part = entry.substr(start, end - start);
    // Windows drops trailing dots and blanks of a name part: ".. " is "..".
    while (!part.empty() && (part.back() == ' ' || part.back() == '.') && part != "." &&
           part != "..") {
      part.remove_suffix(1);
    }
    if (part == "..") return false;
    start = end + 1;
  }
  return true;
}

std::string WithSeparators(std::string_view entry, char separator) {
  std::string result(entry);
  for (char& c : result) {
    if (IsPathSeparator(c)) c = separator;
  }
  return result;
}

}  // namespace kestrin
