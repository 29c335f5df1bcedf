/*
 * Ends the subscriptions of every news folder inside a host folder that is being deleted.
 * OfferUnsubscribe turns the folder identifier into a directory under the host's data folder.
 * CollectNewsFolders then walks that directory for news.ini files, and UnsubscribePrompt builds a
 * bounded confirmation text from the newsgroup names. On Yes, EndSubscriptions removes each
 * newsgroup's key from its server's state file.
 */
#include "plugin/frame/unsubscribe.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/message_box.h"
#include "plugin/frame/orvaneglobal.h"
#include "plugin/frame/velmo_api_binding.h"
#include "plugin/settings/mymemini.h"
#include "plugin/settings/server_paths.h"
#include "plugin/strings/format_msg.h"
#include "plugin/strings/orvanestrings.h"

namespace orvane {

namespace {

constexpr size_t kPromptLimit = 241;

void AddIfNewsFolder(const std::filesystem::path& directory,
                     std::vector<TNewsFolderEntry>& entries) {
  // A directory counts as a news folder only when it holds a regular news.ini file. Its server key
  // is built from the Server and Port texts, for example "h" and "119" give "h:119".
  const std::filesystem::path ini = directory / "news.ini";
  std::error_code error;
  if (!std::filesystem::is_regular_file(ini, error)) return;
  TMyMemIniFile file(ini.string());
  entries.push_back(
      {file.ReadString("General", "Server") + ":" + file.ReadString("General", "Port"),
       file.ReadString("General", "Newsgroup")});
}

}  // namespace

std::vector<TNewsFolderEntry> CollectNewsFolders(const std::string& directory) {
  std::vector<TNewsFolderEntry> entries;
  std::error_code error;
  if (!std::filesystem::is_directory(directory, error)) return entries;
  AddIfNewsFolder(directory, entries);
  // The walk stops at the first filesystem error, including one from is_directory below, and
  // returns the folders found up to that point; nothing is thrown.
  for (std::filesystem::recursive_directory_iterator it(directory, error), end; !error && it != end;
       it.increment(error)) {
    if (it->is_directory(error)) AddIfNewsFolder(it->path(), entries);
  }
  return entries;
}

std::string UnsubscribePrompt(const std::vector<std::string>& newsgroups) {
  const std::string format = LoadStr(kMsgUnsubscribeFolder);
  std::string names;
  for (size_t i = 0; i < newsgroups.size(); ++i) {
    if (i > 0) names += ",";
    names += newsgroups[i];
  }
  std::string prompt = FormatMsg(format, {names});
  // A worked trace with a long prompt: "a,b,c" becomes "a,b,...", then "a,...", then "...". At
  // that point the shortening yields "..." again and the loop stops with whatever length the
  // prompt has.
  while (prompt.size() >= kPromptLimit) {
    // Drop the "..." of the previous round, then the last (partial) name.
    const size_t ellipsis = names.find(",.");
    std::string shorter = ellipsis == std::string::npos ? names : names.substr(0, ellipsis);
    const size_t lastComma = shorter.rfind(',');
    shorter =
        (lastComma == std::string::npos ? std::string() : shorter.substr(0, lastComma + 1)) + "...";
    if (shorter == names) break;  // cannot get shorter: the message itself is too long
    names = std::move(shorter);
    prompt = FormatMsg(format, {names});
  }
  return prompt;
}

void EndSubscriptions(const std::vector<TNewsFolderEntry>& entries) {
  std::unique_ptr<TMyMemIniFile> file;
  std::string openKey;
  for (const TNewsFolderEntry& entry : entries) {
    // A new file is opened only when the server key changes, after the previous one was written. A
    // server that appears again later is reopened and sees the earlier deletions.
    if (!file || entry.serverKey != openKey) {
      if (file) file->UpdateFile();
      file = std::make_unique<TMyMemIniFile>(StateFilePath(entry.serverKey));
      openKey = entry.serverKey;
    }
    file->DeleteKey(entry.serverKey, entry.newsgroup);
  }
  if (file) file->UpdateFile();
}

void OfferUnsubscribe(std::string_view folderId) {
  // Without the data-folder function no directory can be formed, so no question is asked.
  if (!HostApi().VMA_GetDataFolder) return;
  const std::string directory = HostText(HostApi().VMA_GetDataFolder) + std::string(folderId);
  const std::vector<TNewsFolderEntry> entries = CollectNewsFolders(directory);
  if (entries.empty()) return;
  std::vector<std::string> groups;
  for (const TNewsFolderEntry& entry : entries) groups.push_back(entry.newsgroup);
  const int answer =
      plat::MessageBox(HostWindows().main, UnsubscribePrompt(groups), LoadStr(kCaptionConfirm),
                       plat::kMbYesNo | plat::kMbIconQuestion);
  // Any answer other than Yes leaves every state file unchanged.
  if (answer == plat::kIdYes) EndSubscriptions(entries);
}

}  // namespace orvane
