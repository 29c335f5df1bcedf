/*
 * Article commands read the headers of the message being read through CurrentMailHeader and act
 * through the host API. GroupPopupEntries turns the Newsgroups and Followup-To values into heading
 * and indented group entries, and HeadingGroups maps a heading back to its groups.
 * GroupPopupChosen reads the entries back from the main object's pop-up list, so that list must
 * match the pop-up shown. A heading sets ReplyNewsgroups and runs the host's Reply; a group
 * selects the article in the group's rule folder or offers to subscribe. CancelArticle checks From
 * against the current address, reads server and port from the folder's news ini, asks, then posts
 * a cancel control message.
 */
#include "plugin/frame/article_commands.h"

#include <filesystem>
#include <system_error>

#include "platform/message_box.h"
#include "plugin/frame/orvane_main.h"
#include "plugin/frame/orvaneglobal.h"
#include "plugin/frame/posting_glue.h"
#include "plugin/frame/subscriptions.h"
#include "plugin/frame/velmo_api_binding.h"
#include "plugin/settings/mymemini.h"
#include "plugin/settings/server_paths.h"
#include "plugin/strings/format_msg.h"
#include "plugin/strings/orvanestrings.h"
#include "plugin/strings/text_util.h"

namespace orvane {

using strings::Trim;

namespace {

// Header buffer sizes passed to CurrentMailHeader; the group headers get the larger one since they
// can list many groups.
constexpr int kGroupsBufferSize = 32768;
constexpr int kHeaderBufferSize = 8192;
constexpr std::string_view kNewsgroupsHeading = "Newsgroups:";
constexpr std::string_view kFollowupHeading = "Followup-To:";
// HeadingGroups tells group entries from the next heading by this leading blank, so the indent
// must start with a space.
constexpr std::string_view kGroupIndent = "  ";
constexpr const char* kReplyCommand = "Reply";

// Example: " a, ,b " is trimmed to "a, ,b" and gives "Newsgroups:", "  a", "  b"; the blank part
// is trimmed to empty and skipped, and a trailing comma just ends the loop.
void AddGroups(std::vector<std::string>& entries, std::string_view heading,
               std::string_view value) {
  value = Trim(value);
  if (value.empty()) return;
  entries.emplace_back(heading);
  while (!value.empty()) {
    const size_t comma = value.find(',');
    const std::string_view group = Trim(value.substr(0, comma));
    if (!group.empty()) entries.push_back(std::string(kGroupIndent) + std::string(group));
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
}

// Group entries start with blanks, so only the two headings can match these prefixes.
bool IsHeading(std::string_view entry) {
  return entry.starts_with("Newsgroups") || entry.starts_with("Followup-To");
}

std::string Header(const char* field, int size) {
  return std::string(Trim(CurrentMailHeader(field, size)));
}

// Makes the article with `messageId` current in `folder` (relative to the
// data folder); true when the folder's index holds it.
bool SelectInFolder(TOrvaneMain& main, const std::string& folder, const std::string& messageId) {
  const std::string key =
      main.FindInFolderIndex(HostText(HostApi().VMA_GetDataFolder) + folder, messageId);
  // An empty key means the folder's index does not hold the Message-Id.
  if (key.empty()) return false;
  const std::string mail = folder + "?" + key;
  // False when the host lacks the call or reports failure.
  return HostApi().VMA_SetCurrentMail && HostApi().VMA_SetCurrentMail(mail.c_str()) != 0;
}

void OpenInGroupFolder(TOrvaneMain& main, const std::string& group) {
  const std::string folder = main.FindRuleFolder(group);
  // No rule folder for the group: offer to subscribe to just that group, and stop either way.
  if (folder.empty()) {
    const int answer =
        plat::MessageBox(HostWindows().main, FormatMsg(LoadStr(kMsgSubscribeOne), {group}),
                         LoadStr(kCaptionConfirm), plat::kMbYesNo | plat::kMbIconQuestion);
    if (answer == plat::kIdYes) ApplySubscriptions({group});
    return;
  }
  const std::string messageId = Header("Message-Id", kHeaderBufferSize);
  // Without a Message-Id there is nothing to look up; a first hit needs no folder switch.
  if (messageId.empty() || SelectInFolder(main, folder, messageId)) return;
  // The folder's index may be stale until the host has shown the folder
  // once: show it, keep the message on screen, and look again.
  const std::string remembered = HostText(HostApi().VMA_GetCurrentMail);
  if (HostApi().VMA_SetCurrentFolder) HostApi().VMA_SetCurrentFolder(folder.c_str());
  if (!remembered.empty() && HostApi().VMA_SetCurrentMail) {
    HostApi().VMA_SetCurrentMail(remembered.c_str());
  }
  SelectInFolder(main, folder, messageId);
}

}  // namespace

std::vector<std::string> GroupPopupEntries(std::string_view newsgroups,
                                           std::string_view followupTo) {
  std::vector<std::string> entries;
  AddGroups(entries, kNewsgroupsHeading, newsgroups);
  AddGroups(entries, kFollowupHeading, followupTo);
  return entries;
}

// Example: for {"Newsgroups:", "  a", "  b", "Followup-To:", "  c"}, index 0 gives "a,b" (the loop
// stops at "Followup-To:") and index 1 gives nothing. A heading with no groups after it, as from
// ",,", gives an empty string.
std::optional<std::string> HeadingGroups(const std::vector<std::string>& entries, int index) {
  if (index < 0 || static_cast<size_t>(index) >= entries.size() || !IsHeading(entries[index])) {
    return std::nullopt;
  }
  std::string groups;
  for (size_t i = static_cast<size_t>(index) + 1; i < entries.size(); ++i) {
    if (!entries[i].starts_with(' ')) break;
    if (!groups.empty()) groups += ",";
    groups += Trim(entries[i]);
  }
  return groups;
}

// Lines end in CRLF; the final "\r\n\r\n" is the blank line ending the headers plus one empty body
// line. The id "<x@y>" yields "Control: cancel <x@y>".
std::string CancelMessageText(std::string_view from, std::string_view newsgroups,
                              std::string_view messageId, std::string_view serverSpec) {
  std::string text;
  text += "From: " + std::string(from) + "\r\n";
  text += "To: " + std::string(newsgroups) + "\r\n";
  text += "Subject: cmsg cancel " + std::string(messageId) + "\r\n";
  text += "Control: cancel " + std::string(messageId) + "\r\n";
  text += "X-Orvane-Server: " + std::string(serverSpec) + "\r\n";
  text += "\r\n\r\n";
  return text;
}

std::vector<std::string> FillGroupPopup() {
  return GroupPopupEntries(CurrentMailHeader("Newsgroups", kGroupsBufferSize),
                           CurrentMailHeader("Followup-To", kGroupsBufferSize));
}

void GroupPopupChosen(int index) {
  TOrvaneMain* main = MainObject();
  if (main == nullptr) return;
  const std::vector<std::string>& entries = main->GroupPopupList();
  // Out-of-range indexes are dropped here, since the group branch below indexes the list directly.
  if (index < 0 || static_cast<size_t>(index) >= entries.size()) return;
  if (const std::optional<std::string> groups = HeadingGroups(entries, index)) {
    main->ReplyNewsgroups() = *groups;
    if (HostApi().VMA_Command) HostApi().VMA_Command(HostWindows().main, kReplyCommand);
    return;
  }
  const std::string group(Trim(entries[static_cast<size_t>(index)]));
  if (!group.empty()) OpenInGroupFolder(*main, group);
}

void CancelArticle() {
  TOrvaneMain* main = MainObject();
  if (main == nullptr) return;
  const std::string from = Header("From", kHeaderBufferSize);
  const std::string address = main->CurrentMailAddress();
  // Only one's own article: the profile's address somewhere in From, a
  // display name around it or not.
  if (address.empty() || !strings::ContainsNoCase(from, address)) return;
  const std::string messageId = Header("Message-Id", kHeaderBufferSize);
  if (messageId.empty()) return;
  const std::string newsgroups = Header("Newsgroups", kHeaderBufferSize);

  const std::string folder = HostText(HostApi().VMA_GetCurrentFolder);
  const std::string newsIni = FolderNewsIniPath(HostText(HostApi().VMA_GetDataFolder), folder);
  std::error_code error;
  // Only a folder with an existing news ini counts as a news folder; anything else returns
  // silently.
  if (folder.empty() || newsIni.empty() || !std::filesystem::is_regular_file(newsIni, error)) {
    return;
  }
  std::string serverSpec;
  {
    const TMyMemIniFile news(newsIni);
    // Server "host" and Port "119" give "host:119"; an empty Port still leaves the trailing colon.
    serverSpec = news.ReadString("General", "Server") + ":" + news.ReadString("General", "Port");
  }
  const int answer = plat::MessageBox(
      HostWindows().main, FormatMsg(LoadStr(kMsgConfirmCancelPost), {serverSpec}),
      LoadStr(kCaptionConfirm), plat::kMbYesNo | plat::kMbIconQuestion | plat::kMbDefButton2);
  if (answer != plat::kIdYes) return;
  const bool posted =
      posting::PostCommandMessage(CancelMessageText(from, newsgroups, messageId, serverSpec));
  // The result message reports only what PostCommandMessage returned.
  if (posted) {
    plat::MessageBox(HostWindows().main, LoadStr(kMsgCancelSucceeded), LoadStr(kCaptionConfirm),
                     plat::kMbOk | plat::kMbIconInformation);
  } else {
    plat::MessageBox(HostWindows().main, LoadStr(kMsgCancelFailed), LoadStr(kCaptionConfirm),
                     plat::kMbOk | plat::kMbIconExclamation);
  }
}

}  // namespace orvane
