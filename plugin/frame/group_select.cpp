/*
 * Connects the group book dialog to the main object and to compose windows. GroupBookContext
 * gathers what every group book needs from the main object as callbacks and values. SelectGroups
 * runs the book in selection mode on one server and copies both lists back only when the user
 * applies. SelectCrossPost reads the compose window's "To" and "Followup-To" as comma-separated
 * lists, runs SelectGroups, and writes the non-empty results back joined by commas.
 */
#include "plugin/frame/group_select.h"

#include "platform/window.h"
#include "plugin/dialogs/group_book.h"
#include "plugin/frame/gateway_hooks.h"
#include "plugin/frame/menu_commands.h"
#include "plugin/frame/orvane_main.h"
#include "plugin/frame/orvaneglobal.h"
#include "plugin/frame/velmo_api_binding.h"
#include "plugin/settings/settings_path.h"
#include "plugin/strings/text_util.h"

namespace orvane {

namespace {

// How much of a compose header is read.
constexpr int kGroupsHeaderSize = 8192;
constexpr int kMillisecondsPerSecond = 1000;

// Example: "a, b,,c " gives "a", "b", "c"; empty parts are skipped, and "<=" lets the part after
// the last comma be read.
std::vector<std::string> SplitGroups(const std::string& value) {
  std::vector<std::string> groups;
  std::size_t start = 0;
  while (start <= value.size()) {
    std::size_t comma = value.find(',', start);
    if (comma == std::string::npos) comma = value.size();
    const std::string_view part =
        strings::Trim(std::string_view(value).substr(start, comma - start));
    if (!part.empty()) groups.emplace_back(part);
    start = comma + 1;
  }
  return groups;
}

std::string JoinGroups(const std::vector<std::string>& groups) {
  std::string joined;
  // No spaces are added: "a", "b" gives "a,b".
  for (const std::string& group : groups) joined += (joined.empty() ? "" : ",") + group;
  return joined;
}

void SetHeader(VmaWindow compose, const char* field, const std::string& value) {
  // With the host function unbound the header is left unchanged.
  if (HostApi().VMA_CompSetSpecifiedHeader) {
    HostApi().VMA_CompSetSpecifiedHeader(compose, field, value.c_str());
  }
}

}  // namespace

dialogs::TGroupBookContext GroupBookContext(TOrvaneMain& mainObject) {
  // The lambdas keep this pointer, so the main object must outlive any use of the context.
  TOrvaneMain* main = &mainObject;
  dialogs::TGroupBookContext context;
  // The online switch works as the menu's: going offline stops a body
  // download first.
  context.online = [main] { return main->Online(); };
  context.setOnline = [](bool online) { SwitchOnlineMode(online); };
  context.abortEvent = &main->ProtocolAbortEvent();
  context.queueRequest = [main](const std::string& request) {
    // Offline, a request is dropped silently.
    if (main->Online()) main->QueueRequest(request);
  };
  context.replyMessage = main->UniqueMessage();
  context.log = [](const std::string& line) { AddConnectionLogLine(line); };
  context.settingsFile = SettingsPath();
  // Settings hold seconds: a Timeout of 30 gives 30000.
  context.timeOutMs = main->Settings().Timeout * kMillisecondsPerSecond;
  return context;
}

bool SelectGroups(plat::WindowHandle owner, const std::string& serverSpec,
                  std::vector<std::string>& newsgroups, std::vector<std::string>& followups) {
  TOrvaneMain* main = MainObject();
  if (main == nullptr) return false;
  dialogs::TGroupBookContext context = GroupBookContext(*main);
  context.mode = dialogs::kGroupBookSelect;
  context.owner = owner;
  context.servers = {serverSpec};
  context.newsgroups = newsgroups;
  context.followups = followups;
  dialogs::TGroupBookResult result;
  // On cancel both lists stay as the caller passed them.
  if (!dialogs::RunGroupBook(context, result)) return false;
  newsgroups = std::move(result.newsgroups);
  followups = std::move(result.followups);
  return true;
}

// The third parameter is not used.
void SelectCrossPost(VmaWindow compose, const std::string& serverSpec, const std::string&) {
  std::vector<std::string> newsgroups =
      SplitGroups(std::string(strings::Trim(ComposeHeader(compose, "To", kGroupsHeaderSize))));
  std::vector<std::string> followups = SplitGroups(
      std::string(strings::Trim(ComposeHeader(compose, "Followup-To", kGroupsHeaderSize))));
  // Without a compose window the host's main window owns the dialog.
  const plat::WindowHandle owner = compose != 0 ? compose : HostWindows().main;
  if (!SelectGroups(owner, serverSpec, newsgroups, followups)) return;
  if (!newsgroups.empty()) SetHeader(compose, "To", JoinGroups(newsgroups));
  if (!followups.empty()) SetHeader(compose, "Followup-To", JoinGroups(followups));
  plat::SetForegroundWindow(compose);
}

}  // namespace orvane
