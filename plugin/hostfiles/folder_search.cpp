#include "plugin/hostfiles/folder_search.h"

#include <filesystem>
#include <string_view>
#include <system_error>

namespace orvane {

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The folder's path without its trailing separators.
std::string_view WithoutSeparator(std::string_view folder) {
  while (!folder.empty() && IsSeparator(folder.back())) folder.remove_suffix(1);
  return folder;
}

// The last component of a folder path.
std::string_view NameOf(std::string_view folder) {
  folder = WithoutSeparator(folder);
  std::size_t at = folder.find_last_of("/\\");
  return at == std::string_view::npos ? folder : folder.substr(at + 1);
}

// The parent folder, ending with its separator; empty at the top.
std::string ParentOf(std::string_view folder) {
  folder = WithoutSeparator(folder);
  std::size_t at = folder.find_last_of("/\\");
  return at == std::string_view::npos ? std::string() : std::string(folder.substr(0, at + 1));
}

bool IsMailboxFolder(std::string_view folder) {
  std::string_view name = NameOf(folder);
  if (name.size() < 3) return false;
  std::string_view end = name.substr(name.size() - 3);
  return end[0] == '.' && (end[1] == 'm' || end[1] == 'M') && (end[2] == 'b' || end[2] == 'B');
}

// The sub-folders of `folder`, in the order the file system lists them.
std::vector<std::string> Children(const std::string& folder, char separator) {
  std::vector<std::string> children;
  std::error_code error;
  std::filesystem::directory_iterator it(folder, error);
  if (error) return children;
  for (const auto& entry : it) {
    if (!entry.is_directory(error)) continue;
    children.push_back(folder + entry.path().filename().string() + separator);
  }
  return children;
}

// `folder` and everything below it, depth first.
void AddBranch(const std::string& folder, char separator, std::vector<std::string>& list) {
  list.push_back(folder);
  for (const std::string& child : Children(folder, separator)) AddBranch(child, separator, list);
}

}  // namespace

std::vector<std::string> ArticleSearchFolders(const std::string& dataFolder,
                                              const std::string& currentFolder) {
  std::vector<std::string> list;
  if (currentFolder.empty()) return list;
  const char separator = IsSeparator(currentFolder.back())                    ? currentFolder.back()
                         : std::filesystem::path::preferred_separator == '\\' ? '\\'
                                                                              : '/';
  std::string covered = currentFolder;
  if (!IsSeparator(covered.back())) covered += separator;
  AddBranch(covered, separator, list);
  const std::string_view top = WithoutSeparator(dataFolder);
  while (!IsMailboxFolder(covered)) {
    const std::string parent = ParentOf(covered);
    // Never climb to the data folder's level or above it.
    if (parent.empty() || WithoutSeparator(parent).size() <= top.size()) break;
    for (const std::string& sibling : Children(parent, separator)) {
      if (WithoutSeparator(sibling) != WithoutSeparator(covered))
        AddBranch(sibling, separator, list);
    }
    covered = parent;
  }
  return list;
}

}  // namespace orvane
