/*
 * Changes how much the next poll of the current folder's newsgroup fetches by rewriting the
 * group's value in its server's state file. CurrentGroupEntry locates that value through the
 * folder's news settings file (server, port, newsgroup) and returns it only for a polled group,
 * one whose value begins with "[". EditForDownloadMore computes the new value and any Yes/No
 * question without side effects; DownloadMore asks, then writes and saves, and DownloadMoreEnabled
 * applies DownloadMoreAllowed for the menus. The part from the first "/" carries the request: a
 * count of extra articles, or "/0" for all.
 */
#include "plugin/frame/download_more.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "platform/message_box.h"
#include "plugin/frame/gateway_hooks.h"
#include "plugin/frame/orvaneglobal.h"
#include "plugin/frame/velmo_api_binding.h"
#include "plugin/settings/mymemini.h"
#include "plugin/settings/server_paths.h"
#include "plugin/strings/format_msg.h"
#include "plugin/strings/orvanestrings.h"
#include "plugin/strings/text_util.h"

namespace orvane {

using strings::Trim;

namespace {

// How many older articles one "more" asks for.
constexpr int kMoreStep = 100;
// A suffix "/0" asks for all articles.
constexpr std::string_view kAllSuffix = "/0";

// The value without its request suffix (everything from the first "/").
std::string Stripped(const std::string& value) { return value.substr(0, value.find('/')); }

// The extra articles a suffix asks for; kMoreStep when it is no number.
int WantedMore(const std::string& value) {
  // Only called for values holding a "/": "[12]/250" yields "250".
  const std::string_view after = Trim(std::string_view(value).substr(value.find('/') + 1));
  // An empty suffix or any non-digit, a sign included, falls back to kMoreStep.
  if (after.empty() || after.find_first_not_of("0123456789") != std::string_view::npos) {
    return kMoreStep;
  }
  // Ten digits fit the conversion; the sum with kMoreStep must fit an int.
  constexpr std::size_t kDigits = 10;
  constexpr std::int64_t kLimit = 1'000'000'000;
  // Example: "/99999999999" keeps ten digits, 9999999999, capped at 1,000,000,000, so adding 100
  // still fits an int.
  return static_cast<int>(std::min(strings::ToInt(after.substr(0, kDigits), kMoreStep), kLimit));
}

bool Polled(const std::string& value) { return !value.empty() && value.front() == '['; }

}  // namespace

TDownloadMoreEdit EditForDownloadMore(TDownloadMore command, const std::string& value) {
  TDownloadMoreEdit edit;
  switch (command) {
    case TDownloadMore::k100More:
      // Example: "[12]" becomes "[12]/100" with no question; "[12]/100" then gives current 100,
      // wanted 200, value "[12]/200".
      if (value.find('/') == std::string::npos) {
        edit.value = value + "/" + std::to_string(kMoreStep);
      } else {
        edit.question = kMsgIncreaseMore;
        edit.current = WantedMore(value);
        edit.wanted = edit.current + kMoreStep;
        // Stripped cuts at the first "/", so anything after the number is dropped as well.
        edit.value = Stripped(value) + "/" + std::to_string(edit.wanted);
      }
      break;
    case TDownloadMore::kAll:
      edit.question = kMsgConfirmDownloadAll;
      edit.value = Stripped(value) + std::string(kAllSuffix);
      break;
    case TDownloadMore::kCancel:
      edit.question = kMsgConfirmCancelMore;
      // Removing the suffix leaves only the normal poll.
      edit.value = Stripped(value);
      break;
    case TDownloadMore::kRedownloadAll:
      // The value stays empty, so DownloadMore writes an empty value for the group.
      edit.question = kMsgConfirmRedownloadAll;
      break;
  }
  return edit;
}

bool DownloadMoreAllowed(TDownloadMore command, const std::string& value) {
  if (!Polled(value)) return false;
  switch (command) {
    case TDownloadMore::k100More:
    case TDownloadMore::kAll:
      // More and all are both disabled once "/0" appears in the value.
      return value.find(kAllSuffix) == std::string::npos;
    case TDownloadMore::kCancel:
      // Cancelling needs some suffix to remove.
      return value.find('/') != std::string::npos;
    case TDownloadMore::kRedownloadAll:
      return true;
  }
  // Reached only for a value outside the four enumerators.
  return false;
}

std::optional<TGroupEntry> CurrentGroupEntry() {
  // Both host functions are needed; either unbound means no entry.
  if (!HostApi().VMA_GetCurrentFolder || !HostApi().VMA_GetDataFolder) return std::nullopt;
  const std::string folder = HostText(HostApi().VMA_GetCurrentFolder);
  if (folder.empty()) return std::nullopt;
  const std::string newsIni = FolderNewsIniPath(HostText(HostApi().VMA_GetDataFolder), folder);
  std::error_code error;
  if (newsIni.empty() || !std::filesystem::is_regular_file(newsIni, error)) return std::nullopt;
  TGroupEntry entry;
  {
    const TMyMemIniFile news(newsIni);
    const std::string server = news.ReadString("General", "Server");
    entry.key = news.ReadString("General", "Newsgroup");
    if (server.empty() || entry.key.empty()) return std::nullopt;
    // The section is "server:port", e.g. "host:119"; a missing port leaves it ending in ":".
    entry.section = server + ":" + news.ReadString("General", "Port");
  }
  entry.stateFile = StateFilePath(entry.section);
  // The state file must already exist; no entry is created for a new server.
  if (!std::filesystem::is_regular_file(entry.stateFile, error)) return std::nullopt;
  const TMyMemIniFile state(entry.stateFile);
  entry.value = state.ReadString(entry.section, entry.key);
  // Unpolled groups give no entry, so every command is disabled and does nothing.
  if (!Polled(entry.value)) return std::nullopt;
  return entry;
}

void DownloadMore(TDownloadMore command) {
  const std::optional<TGroupEntry> entry = CurrentGroupEntry();
  if (!entry) return;
  const TDownloadMoreEdit edit = EditForDownloadMore(command, entry->value);
  // Only "more" on a value without a suffix writes without asking.
  if (edit.question != 0) {
    const std::string question =
        edit.question == kMsgIncreaseMore
            ? FormatMsg(LoadStr(edit.question), {edit.current, edit.wanted})
            : LoadStr(edit.question);
    if (plat::MessageBox(HostWindows().main, question, LoadStr(kCaptionConfirm),
                         plat::kMbYesNo | plat::kMbIconQuestion) != plat::kIdYes) {
      return;
    }
  }
  TMyMemIniFile state(entry->stateFile);
  state.WriteString(entry->section, entry->key, edit.value);
  // A failed save is only logged; the user sees no message.
  if (const plat::TStatus saved = state.UpdateFile(); !saved.ok()) {
    AddConnectionLogLine("!!! " + entry->stateFile + ": " + saved.message());
  }
}

bool DownloadMoreEnabled(TDownloadMore command) {
  const std::optional<TGroupEntry> entry = CurrentGroupEntry();
  return entry && DownloadMoreAllowed(command, entry->value);
}

}  // namespace orvane
