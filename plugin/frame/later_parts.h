// Entry points into the plug-in's command, compose, posting, link and
// preferences subsystems, as the frame calls them.
//
// NOT FILLED YET: later_parts.cpp holds placeholders that do nothing and
// return the neutral result; each subsystem's issue replaces its bodies. No
// placeholder pretends to have done its work.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/types.h"
#include "plugin/frame/VelmoAPI.h"

namespace orvane {

// Menu commands: builds the plug-in's menu in the host main menu (start-up).
void BuildPluginMenu();
// Menu commands: fills the host menu `menu` of type `menuType`.
void FillHostMenu(VmaWindow window, VmaMenu menu, int menuType);

// Body commands: asks for the body of a header-only message just opened.
void RequestOpenedBody(const std::string& mailId);

// Compose set-up and compose-window guard for a compose window just opened.
void SetUpCompose(VmaWindow compose, int composeMode);
// The outbox check for a message leaving a compose window.
void CheckOutgoing(VmaWindow compose, int mode);
// Posts `mailText` when it is a news message. Returns 0 when it is not news
// (the host sends it as mail), -2 when it was posted, -1 when posting
// failed. The placeholder recognises no news and returns 0.
int PostIfNews(const std::string& mailText);

// The preferences dialog, owned by `owner`.
void OpenPreferences(VmaWindow owner);

// News links: opens a news: or nntp: link handed over by a second process.
void OpenNewsLink(const std::string& url);
// News links: the rundll32 entry (runs in a process of its own).
void HandleNewsProtocolCommand(VmaWindow window, const std::string& commandLine, int show);

// Reply commands: the newsgroups of the current article for the pop-up.
std::vector<std::string> FillGroupPopup();
// Reply commands: entry `index` of the newsgroup pop-up was chosen.
void GroupPopupChosen(int index);

// Shows the newsgroup pop-up menu: one item per entry, item identifier =
// entry index, entry `checked` (-1: none) checked, top-left corner at
// (x, y) in screen coordinates; the chosen item arrives as kWmCommand at
// `commandWindow`. Returns false when the menu could not be shown.
// NOT FILLED YET: the platform layer has no menu service; until it has,
// this shows nothing and returns false.
bool ShowNewsgroupPopup(const std::vector<std::string>& items, int checked, int x, int y,
                        plat::WindowHandle commandWindow);

// The text of item `index` of a host menu; empty when it has none.
// NOT FILLED YET (no platform menu service): always empty, so the
// recipient pop-up of news articles is left as the host made it.
std::optional<std::string> MenuItemText(VmaMenu menu, int index);
// Deletes every item of a host menu. NOT FILLED YET: does nothing.
void DeleteAllMenuItems(VmaMenu menu);

}  // namespace orvane
