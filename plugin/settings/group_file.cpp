/*
 * Reads, rewrites and sorts the CR LF line lists kept in per-server group files. Each change loads
 * the whole file, edits the list in memory, and saves it all through the safe whole-file writer.
 */
#include "plugin/settings/group_file.h"

#include <algorithm>

#include "platform/files.h"
#include "platform/text_compare.h"

namespace orvane::groups {

int CompareGroupNames(std::string_view a, std::string_view b) {
  return plat::CompareTextNoCase(a, b);
}

void SortGroupNames(std::vector<std::string>& names) {
  std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return CompareGroupNames(a, b) < 0;
  });
}

std::string GroupFilePath(const std::string& pluginFolder, const std::string& host, int port) {
  return pluginFolder + host + std::to_string(port) + ".group";
}

plat::TStatus LoadGroupFile(const std::string& path, std::vector<std::string>& names) {
  names.clear();
  std::string text;
  if (plat::TStatus read = plat::ReadWholeFile(path, text); !read.ok()) {
    // Only a missing file is reworded as NotFound with the path; other read errors pass through
    // unchanged.
    return read.IsNotFound() ? plat::TStatus::NotFound("No group file " + path) : read;
  }
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    if (end > pos) names.emplace_back(text, pos, end - pos);
    pos = end + 1;
    // A CR directly followed by LF is consumed as one break, while a lone CR or LF each ends a
    // line: "a\r\n\r\nb" yields a and b.
    if (end < text.size() && text[end] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
  }
  return plat::TStatus::Ok();
}

plat::TStatus SaveGroupFile(const std::string& path, const std::vector<std::string>& names) {
  std::size_t size = 0;
  // Two bytes per name cover the CR LF, so the reserve matches the final length.
  for (const std::string& name : names) size += name.size() + 2;
  std::string text;
  text.reserve(size);
  for (const std::string& name : names) {
    text += name;
    text += "\r\n";
  }
  return plat::WriteWholeFileSafely(path, text);
}

plat::TStatus SortGroupFile(const std::string& path) {
  std::vector<std::string> names;
  if (plat::TStatus loaded = LoadGroupFile(path, names); !loaded.ok()) return loaded;
  SortGroupNames(names);
  return SaveGroupFile(path, names);
}

bool RemoveGroupFromFile(const std::string& path, const std::string& group) {
  std::vector<std::string> names;
  if (!LoadGroupFile(path, names).ok()) return false;
  // std::find compares exactly, unlike the case-insensitive sort order, so "Alt.Test" does not
  // remove "alt.test".
  auto found = std::find(names.begin(), names.end(), group);
  if (found == names.end()) return false;
  names.erase(found);
  return SaveGroupFile(path, names).ok();
}

}  // namespace orvane::groups
