/*
 * Turns a reference into a folder-index search key and selects the first message with that key
 * among the current mailbox's folders.
 */
#include "plugin/hostfiles/open_article.h"

#include "plugin/hostfiles/folder_index.h"
#include "plugin/hostfiles/folder_search.h"

namespace orvane {

std::string ArticleKey(std::string_view reference) {
  std::string enclosed(reference);
  // "123" becomes "<123>", whose inner text is an article number, so the key is "123". "<abc@x>"
  // stays as it is and, not being a number, is itself the key.
  if (!enclosed.starts_with('<')) enclosed = "<" + enclosed + ">";
  const std::size_t open = enclosed.find('<');
  const std::size_t close = enclosed.find('>', open + 1);
  const std::string_view inner = std::string_view(enclosed).substr(
      open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
  return IsArticleNumberKey(inner) ? std::string(inner) : enclosed;
}

bool OpenArticle(const THostAccess& host, std::string_view reference) {
  const std::string key = ArticleKey(reference);
  const std::string dataFolder = host.DataFolder();
  const std::string current = host.CurrentFolder();
  if (dataFolder.empty() || current.empty()) return false;
  for (const std::string& folder : ArticleSearchFolders(dataFolder, dataFolder + current)) {
    const std::string found = FindInFolderIndex(host, folder, key);
    if (found.empty()) continue;
    // The host names a mail by its folder relative to the data folder, so the data folder prefix
    // is cut off before "?" and the found key are appended.
    return host.SetCurrentMail(folder.substr(dataFolder.size()) + "?" + found);
  }
  return false;
}

}  // namespace orvane
