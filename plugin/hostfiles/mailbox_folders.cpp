#include "plugin/hostfiles/mailbox_folders.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>

#include "platform/files.h"
#include "plugin/strings/text_util.h"

namespace orvane {

using strings::Lower;

namespace {

enum class EntryKind { kDirectory, kFile };

// Name order of the host's file system: without regard to case; names that
// differ only in case (possible natively) keep a fixed order.
bool NameLess(const std::string& a, const std::string& b) {
  const std::string la = Lower(a);
  const std::string lb = Lower(b);
  return la != lb ? la < lb : a < b;
}

// The names of the entries of `kind` in `folder` whose extension is
// `extension` (lower case, with its dot), in name order. A folder that is
// missing or cannot be read, or an entry that cannot be examined, adds
// nothing; errors never leave this function.
std::vector<std::string> ListEntries(const std::string& folder, EntryKind kind,
                                     std::string_view extension) {
  std::vector<std::string> names;
  try {
    std::error_code error;
    std::filesystem::directory_iterator it(std::filesystem::path(folder), error);
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
      std::error_code typeError;
      const bool wanted = kind == EntryKind::kDirectory ? it->is_directory(typeError)
                                                        : it->is_regular_file(typeError);
      if (!wanted || typeError) continue;
      if (Lower(it->path().extension().string()) != extension) continue;
      names.push_back(it->path().filename().string());
    }
  } catch (const std::exception&) {
    // A name that the system cannot convert, or no memory: keep what was found.
  }
  std::sort(names.begin(), names.end(), NameLess);
  return names;
}

}  // namespace

std::vector<std::string> ListMailboxFolders(std::string_view dataFolder) {
  const std::string_view folder = strings::Trim(dataFolder);
  // An empty data folder would list the process's working directory.
  if (folder.empty()) return {};
  return ListEntries(std::string(folder), EntryKind::kDirectory, ".mb");
}

std::string MailboxIdentifier(std::string_view folderName) {
  std::string id(folderName);
  id += plat::PathSeparator();
  return id;
}

std::string MailboxFolderPath(std::string_view dataFolder, std::string_view mailbox) {
  std::string path(strings::Trim(dataFolder));
  // Without a data folder the mailbox would be looked for in the working
  // directory of the host's process.
  if (path.empty()) return {};
  path.append(mailbox);
  return path;
}

std::vector<std::string> ListIniFiles(const std::string& folderPath) {
  if (folderPath.empty()) return {};
  return ListEntries(folderPath, EntryKind::kFile, ".ini");
}

}  // namespace orvane
