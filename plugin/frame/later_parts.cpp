// The callbacks' work that belongs to other subsystems. Compose set-up, the
// outbox check and sending are the posting road's; the others are still
// placeholders that do nothing and return the neutral result until their
// subsystem replaces them.
#include "plugin/frame/later_parts.h"

#include "plugin/frame/posting_glue.h"

namespace orvane {

void BuildPluginMenu() {}
void FillHostMenu(VmaWindow, VmaMenu, int) {}
void RequestOpenedBody(const std::string&) {}
void SetUpCompose(VmaWindow compose, int mode) { posting::OnOpenComposeNews(compose, mode); }
void CheckOutgoing(VmaWindow compose, int mode) { posting::OnOutgoingNews(compose, mode); }
int PostIfNews(const std::string& mailText) { return posting::OnSendNews(mailText.c_str()); }
void OpenPreferences(VmaWindow) {}
void OpenNewsLink(const std::string&) {}
void HandleNewsProtocolCommand(VmaWindow, const std::string&, int) {}
std::vector<std::string> FillGroupPopup() { return {}; }
void GroupPopupChosen(int) {}
bool ShowNewsgroupPopup(const std::vector<std::string>&, int, int, int, plat::WindowHandle) {
  return false;
}

std::optional<std::string> MenuItemText(VmaMenu, int) { return std::nullopt; }
void DeleteAllMenuItems(VmaMenu) {}

}  // namespace orvane
