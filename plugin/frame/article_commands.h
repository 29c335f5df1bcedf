// Article commands on the message being read: the newsgroup pop-up of its
// header bar (reply to the groups, open the article in a group's folder, or
// subscribe to a group), and cancelling one's own article.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// The pop-up's entries for an article's "Newsgroups" and "Followup-To"
// values: for each non-empty value its heading ("Newsgroups:",
// "Followup-To:") and then each comma-separated group, trimmed, after two
// blanks. Empty parts ("a,,b") are left out.
std::vector<std::string> GroupPopupEntries(std::string_view newsgroups,
                                           std::string_view followupTo);

// When entry `index` is a heading: the groups listed under it, joined by
// ","; nothing when it is a group entry or no entry.
std::optional<std::string> HeadingGroups(const std::vector<std::string>& entries, int index);

// The text of the control message that cancels an article, as the posting
// road takes it: From, the groups as "To", the cancel Subject and Control
// lines, the routing server, and an empty body.
std::string CancelMessageText(std::string_view from, std::string_view newsgroups,
                              std::string_view messageId, std::string_view serverSpec);

// The entries of the newsgroup pop-up for the message being read.
std::vector<std::string> FillGroupPopup();
// Entry `index` of the main object's pop-up list was chosen: a heading
// replies to its groups (the host's "Reply"); a group opens the article in
// that group's folder, or offers to subscribe when no folder holds it.
void GroupPopupChosen(int index);

// Cancels the message being read after asking, when it is one's own (its
// From holds the current mailbox's address) in a news folder; otherwise
// nothing happens.
void CancelArticle();

}  // namespace orvane
