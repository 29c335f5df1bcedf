// The group book in its selection mode: the newsgroups and follow-up groups
// of an article, chosen on one server.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"
#include "plugin/dialogs/group_book.h"
#include "plugin/frame/VelmoAPI.h"

namespace orvane {

class TOrvaneMain;

// What every group book gets from the main object: the online mode and its
// switch, the abort event, the body download worker for article counts,
// the connection log, the settings file and the time-out.
dialogs::TGroupBookContext GroupBookContext(TOrvaneMain& main);

// Shows the group book owned by `owner` on `serverSpec` alone, with the two
// lists filled from `newsgroups` and `followups`. True when the user applied;
// both lists then hold what the user left in them. User-interface thread.
bool SelectGroups(plat::WindowHandle owner, const std::string& serverSpec,
                  std::vector<std::string>& newsgroups, std::vector<std::string>& followups);

// The compose command "Set Newsgroups": edits "To" and "Followup-To" of
// compose window `compose` through SelectGroups on `serverSpec`. A list the
// user emptied leaves its header as it was; the compose window comes to the
// front afterwards.
void SelectCrossPost(VmaWindow compose, const std::string& serverSpec,
                     const std::string& newsgroup);

}  // namespace orvane
