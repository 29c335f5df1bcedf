// Entry points into the plug-in's compose, posting and preferences
// subsystems, as the frame calls them.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"
#include "plugin/frame/VelmoAPI.h"
// The menu commands' own functions (BuildPluginMenu, FillHostMenu, the
// newsgroup pop-up menu); they are built, not placeholders.
#include "plugin/frame/menu_commands.h"
// Built subsystems the frame calls through this header.
#include "plugin/frame/account_creation.h"
#include "plugin/frame/news_links.h"

namespace orvane {

// Compose set-up and compose-window guard for a compose window just opened.
void SetUpCompose(VmaWindow compose, int composeMode);
// The outbox check for a message leaving a compose window.
void CheckOutgoing(VmaWindow compose, int mode);
// Posts `mailText` when it is a news message. Returns 0 when it is not news
// (the host sends it as mail), -2 when it was posted, -1 when posting
// failed.
int PostIfNews(const std::string& mailText);

// The preferences dialog, owned by `owner`. After OK it rebuilds the plug-in
// menu (BuildPluginMenu), whose place may have changed.
void OpenPreferences(VmaWindow owner);

}  // namespace orvane
