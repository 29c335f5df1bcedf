/*
 * Picks the folder for posting's temporary files and keeps the files created there, deleting them
 * together with the set.
 */
#include "plugin/posting/temp_file_set.h"

#include <filesystem>
#include <system_error>

#include "platform/files.h"
#include "plugin/strings/text_util.h"

namespace orvane::posting {

using strings::Trim;

std::string PostTempFolder(std::string_view tempPath) {
  const char sep = plat::PathSeparator();
  std::string base(Trim(tempPath));
  // A separator is added unless the text already ends in one or in "/"; an empty path stays empty,
  // so the candidates become relative paths.
  if (!base.empty() && base.back() != sep && base.back() != '/') base += sep;
  const std::string candidates[] = {base + "V2Temp" + sep + "PlugIns" + sep, base + "V2Temp" + sep};
  for (const std::string& folder : candidates) {
    std::error_code error;
    if (std::filesystem::is_directory(folder, error)) return folder;
  }
  return base;
}

TTempFileSet::~TTempFileSet() {
  for (const std::string& path : paths_) {
    std::error_code error;
    // The error_code overload does not throw, so a file that cannot be removed is skipped and the
    // rest are still removed.
    std::filesystem::remove(path, error);
  }
}

std::string TTempFileSet::Create(std::string_view folder) {
  std::string path = plat::CreateTempFile(folder, "");
  // A failed creation returns empty and adds nothing to the set.
  if (!path.empty()) paths_.push_back(path);
  return path;
}

}  // namespace orvane::posting
