// TOrvaneMain: finding articles the host already holds.
#include "plugin/frame/host_access_binding.h"
#include "plugin/frame/orvane_main.h"
#include "plugin/hostfiles/folder_index.h"
#include "plugin/hostfiles/open_article.h"

namespace orvane {

// Binds the host access afresh on each call, so the search uses the host's functions as they are
// bound now.
std::string TOrvaneMain::FindInFolderIndex(const std::string& folder, std::string_view key) const {
  return orvane::FindInFolderIndex(BindHostAccess(), folder, key);
}

// Like the index search, this hands a fresh host access and the reference to the free function in
// plugin/hostfiles.
bool TOrvaneMain::OpenArticle(std::string_view reference) const {
  return orvane::OpenArticle(BindHostAccess(), reference);
}

}  // namespace orvane
