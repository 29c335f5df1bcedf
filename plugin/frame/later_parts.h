// Entry points into the plug-in's command, compose, posting, link and
// preferences subsystems, as the frame calls them.
//
// NOT FILLED YET: later_parts.cpp holds placeholders that each subsystem's
// issue replaces. A placeholder for a command the user chooses says plainly
// that the command is not available in this version (an information box);
// the others do nothing and return the neutral result. No placeholder
// pretends to have done its work.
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

// Body commands: asks for the body of a header-only message just opened.
// NOT FILLED YET: does nothing (it runs for every message opened).
void RequestOpenedBody(const std::string& mailId);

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

// Reply commands: the newsgroups of the current article for the pop-up.
std::vector<std::string> FillGroupPopup();
// Reply commands: entry `index` of the newsgroup pop-up was chosen.
void GroupPopupChosen(int index);

// Folder set-up: the group book for `mailbox` (the subscribe command).
void OpenGroupBook(const std::string& mailbox);

// Article commands: cancels the current article (one's own) after asking.
void CancelArticle();
// Article commands: the newsgroups and follow-up groups of compose window
// `compose`, chosen in the group book on `serverSpec`; `newsgroup` is the
// compose's "X-Orvane-To".
void SelectCrossPost(VmaWindow compose, const std::string& serverSpec,
                     const std::string& newsgroup);

// Download-more commands on the group of the current folder.
enum class TDownloadMore { k100More, kAll, kCancel, kRedownloadAll };
void DownloadMore(TDownloadMore command);
// Whether the command can be chosen for the group of the current folder.
// NOT FILLED YET: always true, so that choosing one says it is not
// available rather than the item being greyed without a reason.
bool DownloadMoreEnabled(TDownloadMore command);
// Body commands: asks for the missing bodies of the folder's messages (the
// selected ones only, or all).
void DownloadBodies(const std::string& folder, bool selectedOnly);

}  // namespace orvane
