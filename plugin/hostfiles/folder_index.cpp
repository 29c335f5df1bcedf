#include "plugin/hostfiles/folder_index.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "plugin/settings/mymemini.h"
#include "plugin/settings/server_paths.h"
#include "plugin/strings/text_util.h"

namespace orvane {

using strings::StartsWithNoCase;
using strings::Trim;

namespace {

constexpr char kFieldSeparator = '\x01';

// Field `n` of a record: the text after the n-th separator, up to the next
// one (`toEnd`: to the end of the record). Empty when the record has fewer.
std::string_view Field(std::string_view record, int n, bool toEnd) {
  std::size_t start = 0;
  for (int i = 0; i < n; ++i) {
    std::size_t at = record.find(kFieldSeparator, start);
    if (at == std::string_view::npos) return {};
    start = at + 1;
  }
  std::string_view rest = record.substr(start);
  return toEnd ? rest : rest.substr(0, rest.find(kFieldSeparator));
}

bool ReadFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  text = buffer.str();
  return !in.bad();
}

// The number that an Xref header line gives for `group`: the text after the
// first occurrence of the group name, past its ":", up to the next blank.
// Empty when the line does not name the group.
std::string_view XrefNumber(std::string_view line, std::string_view group) {
  std::size_t at = line.find(group);
  if (at == std::string_view::npos) return {};
  std::string_view rest = line.substr(at);
  std::size_t colon = rest.find(':');
  if (colon == std::string_view::npos) return {};
  rest = rest.substr(colon + 1);
  return Trim(rest.substr(0, rest.find(' ')));
}

// The message whose Xref gives `number` for the folder's newsgroup.
std::string FindByNumber(const THostAccess& host, const std::vector<std::string>& lines,
                         const std::string& folderId, std::string_view number) {
  const std::string group = TMyMemIniFile(FolderNewsIniPath(host.DataFolder(), folderId))
                                .ReadString("General", "Newsgroup");
  // Without its newsgroup a folder has no numbers to match: every Xref line
  // would "contain" the empty name.
  if (group.empty()) return {};
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string key(Trim(Field(lines[i], 1, false)));
    if (key.empty()) continue;
    const std::string header = host.Header(folderId + "?" + key);
    for (std::string_view line : strings::SplitLines(header)) {
      if (StartsWithNoCase(line, "xref:") && XrefNumber(line, group) == number) return key;
    }
  }
  return {};
}

}  // namespace

bool IsArticleNumberKey(std::string_view key) {
  if (key.empty()) return false;
  for (char c : key) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::string FindInFolderIndex(const THostAccess& host, const std::string& folder,
                              std::string_view key) {
  const std::string indexPath = folder + "folder.idx";
  std::error_code error;
  if (key.empty() || !std::filesystem::is_regular_file(indexPath, error)) return {};
  host.SetMessageText(folder);
  std::string text;
  if (!ReadFile(indexPath, text)) return {};
  const std::vector<std::string> lines = strings::SplitLines(text);
  if (lines.empty() || !lines[0].starts_with("2.")) return {};

  if (IsArticleNumberKey(key)) {
    const std::string dataFolder = host.DataFolder();
    if (!folder.starts_with(dataFolder)) return {};  // not a folder of this host
    return FindByNumber(host, lines, folder.substr(dataFolder.size()), key);
  }
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (Field(lines[i], 6, true).starts_with(key))
      return std::string(Trim(Field(lines[i], 1, false)));
  }
  return {};
}

}  // namespace orvane
