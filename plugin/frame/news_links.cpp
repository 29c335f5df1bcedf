/*
 * Turns news: and nntp: links into actions inside the running host. ParseNewsLink sorts a link
 * into a mode switch, a target list or a server link, and SplitNewsTargets and ParseServerLink
 * check each part. OpenNewsLink then dispatches: it opens or subscribes newsgroups, or fetches
 * articles through a confirm dialog and the server's state file. HandleNewsProtocolCommand runs in
 * a process of its own. If no host window exists it starts the host and waits for the plug-in's
 * window, then passes the link in a global atom. OpenNewsLink clears the main object's URL server
 * key before each link, so a server link's key only steers the targets of that same link.
 */
#include "plugin/frame/news_links.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <thread>

#include "platform/atom.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/message_queue.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "platform/window.h"
#include "plugin/dialogs/confirmform.h"
#include "plugin/frame/account_creation.h"
#include "plugin/frame/host_access_binding.h"
#include "plugin/frame/menu_commands.h"
#include "plugin/frame/orvane_main.h"
#include "plugin/frame/orvaneglobal.h"
#include "plugin/frame/subscriptions.h"
#include "plugin/frame/velmo_api_binding.h"
#include "plugin/groups/find_group_index.h"
#include "plugin/groups/group_fetch.h"
#include "plugin/settings/group_file.h"
#include "plugin/settings/mymemini.h"
#include "plugin/settings/server_paths.h"
#include "plugin/settings/settings_path.h"
#include "plugin/strings/format_msg.h"
#include "plugin/strings/orvanestrings.h"
#include "plugin/strings/text_util.h"
#include "plugin/strings/unique_message.h"

namespace orvane {

namespace {

using strings::Trim;

constexpr std::string_view kNewsScheme = "news:";
constexpr std::string_view kNntpScheme = "nntp:";
constexpr std::string_view kServerMark = "//";
constexpr char kTargetSeparator = '/';
// Its digit count, 5, also bounds the port text before conversion, so "000080" is refused even
// though its value fits.
constexpr std::size_t kMaxPort = 65535;
// A longer number after a newsgroup is dropped. For example, an 11-digit part leaves the newsgroup
// without an article.
constexpr std::size_t kMaxArticleDigits = 10;
// Longer names are not newsgroups of any server (and a link cut to what an
// atom holds would otherwise name a group that nobody meant).
constexpr std::size_t kMaxNewsgroupLength = 80;
// Used when a link or a folder gives no port, so a server link of just "host" gets the server key
// "host:119".
constexpr std::string_view kDefaultPortText = "119";

// Links fetch with choice slot 0 of the settings file's "GetArticle" keys;
// slot 2 never stores the choice.
constexpr int kLinkChoiceSlot = 0;
constexpr int kUnstoredChoiceSlot = 2;
constexpr std::string_view kNewsSection = "News";
constexpr std::string_view kGetArticleKey = "GetArticle";
constexpr std::string_view kReceiveNewCommand = "ReceiveNew";

// The folder file of a newsgroup folder.
constexpr std::string_view kFolderSection = "General";

// The host's program and where its installer recorded it.
constexpr std::string_view kHostMainClass = "Velmo2MainFrame";
constexpr std::string_view kMainObjectClass = "TOrvaneMain";
constexpr std::string_view kHostUninstallKey =
    "\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\V2";
constexpr std::string_view kUninstallValue = "UninstallString";
constexpr std::string_view kHostProgram = "v2.exe";
// Together with kStartPolls, the handler waits at most 300 × 100 ms, that is 30 seconds, for a
// started host to show the plug-in's window.
constexpr std::chrono::milliseconds kStartPoll{100};
constexpr int kStartPolls = 300;
constexpr std::string_view kCannotStart = "Cannot start Velmo with Orvane";
constexpr std::string_view kCannotSend = "Cannot send message to Velmo with Orvane";
constexpr std::string_view kHandlerCaption = "Error";

// Only ASCII digits count. An empty text is no number, so an empty part never becomes an article.
bool IsDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsComponentChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  // Letters and digits count only below 0x80, so locale letters above it are refused; "+", "-" and
  // "_" are accepted as well.
  return std::isalnum(u) != 0 && u < 0x80 ? true : (c == '+' || c == '-' || c == '_');
}

// Colons and slashes are not host characters, so ParseServerLink must split off the port and
// targets before this test.
bool IsHostChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u < 0x80 && std::isalnum(u) != 0) || c == '.' || c == '-' || c == '_';
}

std::string Lowered(std::string_view text) { return strings::Lower(text); }

}  // namespace

// The three dot tests refuse empty components: "comp..lang", ".comp" and "comp." fail, while
// "comp.lang.c++" passes.
bool IsNewsgroupName(std::string_view name) {
  if (name.empty() || name.size() > kMaxNewsgroupLength) return false;
  if (name.front() == '.' || name.back() == '.') return false;
  if (name.find("..") != std::string_view::npos) return false;
  return std::all_of(name.begin(), name.end(),
                     [](char c) { return c == '.' || IsComponentChar(c); });
}

// The shortest form is "<a@b>". The last "@" inside the brackets needs text on both sides, so
// "<x@>" fails.
bool IsMessageId(std::string_view id) {
  if (id.size() < 5 || id.front() != '<' || id.back() != '>') return false;
  const std::string_view inner = id.substr(1, id.size() - 2);
  const std::size_t at = inner.rfind('@');
  if (at == std::string_view::npos || at == 0 || at + 1 == inner.size()) return false;
  return std::none_of(inner.begin(), inner.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u <= 0x20 || u == 0x7F || c == '<' || c == '>';
  });
}

// The scheme is matched on its first five characters in lower case. "news:" may carry a switch
// text after "///", a target list, or "//" and a server. "nntp:" must carry "//", or the result
// stays kNone.
TNewsLink ParseNewsLink(std::string_view link) {
  link = Trim(link);
  const std::string lower = Lowered(link.substr(0, kNewsScheme.size()));
  TNewsLink result;
  std::string_view rest;
  if (lower == kNewsScheme) {
    rest = Trim(link.substr(kNewsScheme.size()));
    const std::string prefix = "///";
    // The switch texts come from the string table and match without regard to case.
    if (strings::EqualsNoCase(rest, prefix + LoadStr(kStrSwitchToOnline))) {
      result.action = TLinkAction::kSwitchOnline;
      return result;
    }
    if (strings::EqualsNoCase(rest, prefix + LoadStr(kStrSwitchToOffline))) {
      result.action = TLinkAction::kSwitchOffline;
      return result;
    }
  } else if (lower == kNntpScheme) {
    rest = Trim(link.substr(kNntpScheme.size()));
    if (rest.substr(0, kServerMark.size()) != kServerMark) return result;
  } else {
    return result;
  }
  // A news: link without "//" is a target list; for example, "news:comp.lang/42" gives the text
  // "comp.lang/42".
  if (rest.substr(0, kServerMark.size()) != kServerMark) {
    result.action = TLinkAction::kTargets;
    result.text = std::string(rest);
    return result;
  }
  rest = rest.substr(kServerMark.size());
  // news:/// names no server; only the two mode switches use it.
  if (rest.empty() || rest.front() == '/') return result;
  result.action = TLinkAction::kServer;
  result.text = std::string(rest);
  return result;
}

// Example: "comp.lang/42/<a@b>/7" gives {comp.lang, 42} and {"", <a@b>}. The 7 is dropped because
// it no longer follows a newsgroup.
std::vector<TNewsTarget> SplitNewsTargets(std::string_view text) {
  std::vector<TNewsTarget> targets;
  bool groupOpen = false;  // the last target is a newsgroup without article
  while (!text.empty() || groupOpen) {
    const std::size_t slash = text.find(kTargetSeparator);
    const std::string_view part = Trim(text.substr(0, slash));
    text = slash == std::string_view::npos ? std::string_view() : text.substr(slash + 1);
    // Empty parts, from "//" or a trailing "/", keep an open newsgroup open, so "g//5" still gives
    // article 5 of g.
    if (part.empty()) {
      if (text.empty()) break;
      continue;
    }
    if (part.find('@') != std::string_view::npos) {
      std::string id(part);
      // "a@b" becomes "<a@b>". A part already starting with "<" is kept as given and must pass
      // IsMessageId as it stands.
      if (id.front() != '<') id = "<" + id + ">";
      if (IsMessageId(id)) targets.push_back({std::string(), id});
      groupOpen = false;
    } else if (IsDigits(part)) {
      // Only the first number after a newsgroup attaches to it; a second number in a row is
      // dropped.
      if (groupOpen && part.size() <= kMaxArticleDigits) {
        targets.back().article = std::string(part);
      }
      groupOpen = false;
    } else if (IsNewsgroupName(part)) {
      targets.push_back({std::string(part), std::string()});
      groupOpen = true;
    } else {
      groupOpen = false;
    }
    if (text.empty()) break;
  }
  return targets;
}

// Example: "host:563/g" gives targets "g", account "host:563" and server key "host:563". Any
// failed check returns valid false, with the targets already filled in.
TServerLink ParseServerLink(std::string_view text) {
  TServerLink link;
  const std::size_t slash = text.find(kTargetSeparator);
  if (slash != std::string_view::npos) link.targets = std::string(text.substr(slash + 1));
  const std::string_view account = text.substr(0, slash);
  const std::size_t colon = account.find(':');
  const std::string_view host = account.substr(0, colon);
  std::string_view port = kDefaultPortText;
  if (colon != std::string_view::npos) {
    port = account.substr(colon + 1);
    // Checking the length before stoul keeps long digit runs within its range; "0" and "65536"
    // then fail the value test.
    if (!IsDigits(port) || port.size() > std::to_string(kMaxPort).size()) return link;
    const std::size_t value = std::stoul(std::string(port));
    if (value == 0 || value > kMaxPort) return link;
  }
  if (host.empty() || !std::all_of(host.begin(), host.end(), IsHostChar)) return link;
  link.valid = true;
  link.account = std::string(account);
  link.serverKey = std::string(host) + ":" + std::string(port);
  return link;
}

namespace {

// A non-empty argument fills the message's placeholder through FormatMsg. The box is owned by the
// host main window.
void ShowMessage(int text, int caption, unsigned icon, const std::string& argument = {}) {
  std::string message = LoadStr(text);
  if (!argument.empty()) message = ::FormatMsg(message, {argument});
  plat::MessageBox(HostWindows().main, message, LoadStr(caption), plat::kMbOk | icon);
}

// True only when the user answers Yes.
bool Ask(int text, const std::string& argument = {}) {
  std::string message = LoadStr(text);
  if (!argument.empty()) message = ::FormatMsg(message, {argument});
  return plat::MessageBox(HostWindows().main, message, LoadStr(kCaptionConfirm),
                          plat::kMbYesNo | plat::kMbIconQuestion) == plat::kIdYes;
}

// The server key of a news folder ("Server" + ":" + "Port" of its
// news.ini); empty for a folder that is none.
std::string FolderServerKey(const THostAccess& host, const std::string& folder) {
  // A missing news.ini, or one without a Server entry, gives an empty key. Callers read that as
  // "not a news folder".
  const std::string path = FolderNewsIniPath(host.DataFolder(), folder);
  if (path.empty() || !plat::FileExists(path)) return std::string();
  const TMyMemIniFile ini(path);
  const std::string server = ini.ReadString(kFolderSection, "Server");
  if (server.empty()) return std::string();
  return server + ":" + ini.ReadString(kFolderSection, "Port", kDefaultPortText);
}

// The group file of the server does not list the newsgroup. Without a group
// file nothing is known, and the newsgroup is offered.
bool KnownMissing(const std::string& serverKey, const std::string& newsgroup) {
  const std::string path = groups::GroupFilePath(serverKey);
  if (!plat::FileExists(path)) return false;
  std::vector<std::string> names;
  // A group file that fails to load counts as unknown, not as listing nothing.
  if (!groups::LoadGroupFile(path, names).ok()) return false;
  return groups::FindGroupIndex(names, newsgroup) < 0;
}

// A folder already tied to the newsgroup by a rule is simply opened. Otherwise, unless the current
// folder's server is known to lack the group, the user is asked. The group is then written to the
// chosen server's state file, and ApplySubscriptions gets "group<TAB>server".
void OpenNewsgroup(TOrvaneMain& main, const std::string& newsgroup) {
  const THostAccess host = BindHostAccess();
  if (const std::string folder = main.FindRuleFolder(newsgroup); !folder.empty()) {
    if (HostApi().VMA_SetCurrentFolder) HostApi().VMA_SetCurrentFolder(folder.c_str());
    return;
  }
  if (const std::string server = FolderServerKey(host, host.CurrentFolder());
      !server.empty() && KnownMissing(server, newsgroup)) {
    ShowMessage(kMsgGroupNotOnServer, kCaptionInformation, plat::kMbIconInformation, newsgroup);
    return;
  }
  if (!Ask(kMsgSubscribeOne, newsgroup)) return;
  const std::vector<std::string> servers = main.ListMailboxServers(host.CurrentMailbox());
  if (servers.empty()) return;
  std::string server = servers.front();
  // The link's server wins when the current mailbox has it; otherwise the mailbox's first server
  // is used.
  if (std::find(servers.begin(), servers.end(), main.UrlServerKey()) != servers.end()) {
    server = main.UrlServerKey();
  }
  {
    TMyMemIniFile state(StateFilePath(server));
    // The state file is changed only under exclusive access. An existing non-empty entry for the
    // group ends here without a write.
    if (!state.IsExclusive()) {
      ShowMessage(kMsgServerLocked, kCaptionError, plat::kMbIconExclamation);
      return;
    }
    if (!state.ReadString(server, newsgroup).empty()) return;
    state.WriteString(server, newsgroup, "");
    if (!state.UpdateFile().ok()) return;
  }
  ApplySubscriptions({newsgroup + "\t" + server});
}

// The key joins "GetArticle" and the slot, for example GetArticle0 in section News; 0 when the key
// is unset.
int StoredChoice(int slot) {
  const TMyMemIniFile settings(SettingsPath());
  return settings.ReadInteger(kNewsSection, std::string(kGetArticleKey) + std::to_string(slot), 0);
}

void StoreChoice(int slot, int choice) {
  TMyMemIniFile settings(SettingsPath());
  // Without exclusive access the choice is not kept, and the user is not told.
  if (!settings.IsExclusive()) return;
  settings.WriteInteger(kNewsSection, std::string(kGetArticleKey) + std::to_string(slot), choice);
  settings.UpdateFile();
}

// `article` is a message identifier, or an article number of `newsgroup`.
void FetchArticle(TOrvaneMain& main, const std::string& newsgroup, const std::string& article,
                  int slot) {
  // An article the main object can open itself ends here. Otherwise the dialog preselects a
  // server, trying in turn the link's server, the current folder's server and the current
  // profile's server. When none of them is in the list, choice.server keeps its default.
  if (main.OpenArticle(article)) return;
  const THostAccess host = BindHostAccess();
  dialogs::TConfirmChoice choice;
  choice.servers = main.ListMailboxServers(host.CurrentMailbox());
  std::string wanted = main.UrlServerKey();
  if (wanted.empty()) wanted = FolderServerKey(host, host.CurrentFolder());
  if (wanted.empty()) wanted = main.CurrentProfileServer(host.CurrentMailbox());
  const auto found = std::find(choice.servers.begin(), choice.servers.end(), wanted);
  if (found != choice.servers.end()) {
    choice.server = static_cast<int>(found - choice.servers.begin());
  }
  choice.choice = StoredChoice(slot);
  plat::MessageBeep(plat::kBeepQuestion);
  if (!dialogs::RunConfirmForm(HostWindows().main, choice)) return;
  if (slot != kUnstoredChoiceSlot) StoreChoice(slot, choice.choice);

  if (choice.choice == dialogs::kChoiceLookInAccount) {
    ShowMessage(kMsgArticleNotInAccount, kCaptionError, plat::kMbIconExclamation, article);
    return;
  }
  // Without a server the request would go nowhere.
  if (choice.server < 0 || choice.server >= static_cast<int>(choice.servers.size())) return;
  const std::string& server = choice.servers[static_cast<std::size_t>(choice.server)];
  // A numbered article is keyed as "<group/number>", so comp.lang and 42 give "<comp.lang/42>". A
  // message identifier is its own key.
  const std::string key = IsDigits(article) ? "<" + newsgroup + "/" + article + ">" : article;
  {
    TMyMemIniFile state(StateFilePath(server));
    if (!state.IsExclusive()) {
      ShowMessage(kMsgServerLocked, kCaptionError, plat::kMbIconExclamation);
      return;
    }
    state.WriteInteger(server, key, choice.choice);
    if (!state.UpdateFile().ok()) return;
  }
  // Only kChoiceFetchNow makes the host receive at once; any other choice only leaves its entry in
  // the state file.
  if (choice.choice == dialogs::kChoiceFetchNow && HostApi().VMA_Command) {
    HostApi().VMA_Command(HostWindows().main, kReceiveNewCommand.data());
  }
}

void OpenTarget(TOrvaneMain& main, const TNewsTarget& target) {
  // The newsgroup is handled before its article, so a subscription question comes ahead of the
  // fetch dialog.
  if (!target.newsgroup.empty()) OpenNewsgroup(main, target.newsgroup);
  // An article number means nothing without its newsgroup.
  if (!target.article.empty())
    FetchArticle(main, target.newsgroup, target.article, kLinkChoiceSlot);
}

void OpenOnServer(TOrvaneMain& main, const std::string& text) {
  const TServerLink link = ParseServerLink(text);
  if (!link.valid) return;
  // The key stays on the main object so that OpenNewsgroup and FetchArticle prefer this server for
  // the targets that follow.
  main.UrlServerKey() = link.serverKey;
  const std::string mailbox = main.FindMailboxForServer(link.serverKey);
  if (mailbox.empty()) {
    // Without a mailbox for the server, account creation receives "host[:port]/targets", so the
    // targets can open once the account exists.
    CreateNewsAccount(link.targets.empty() ? link.account : link.account + "/" + link.targets);
    return;
  }
  const THostAccess host = BindHostAccess();
  host.SetCurrentMailbox(mailbox);
  host.ShowCurrentMailbox();
  OpenNewsTargets(link.targets);
}

}  // namespace

void OpenNewsTargets(const std::string& targets) {
  TOrvaneMain* main = MainObject();
  if (main == nullptr) return;
  // With no main object nothing opens. Each target opens in link order.
  for (const TNewsTarget& target : SplitNewsTargets(targets)) OpenTarget(*main, target);
}

void OpenNewsLink(const std::string& link) {
  TOrvaneMain* main = MainObject();
  if (main == nullptr) return;
  // Targets left by an earlier link for an account being created are dropped, so only this link's
  // targets can open later.
  PendingNewsTargets().clear();
  const TNewsLink parsed = ParseNewsLink(link);
  switch (parsed.action) {
    case TLinkAction::kSwitchOnline:
      SwitchOnlineMode(true);
      return;
    case TLinkAction::kSwitchOffline:
      SwitchOnlineMode(false);
      return;
    case TLinkAction::kTargets: {
      main->UrlServerKey().clear();
      const THostAccess host = BindHostAccess();
      // Plain targets open in a news mailbox: the current one when it is one, otherwise the first
      // news mailbox.
      if (!main->IsNewsMailbox(host.CurrentMailbox())) main->SelectFirstNewsMailbox();
      OpenNewsTargets(parsed.text);
      return;
    }
    case TLinkAction::kServer:
      main->UrlServerKey().clear();
      OpenOnServer(*main, parsed.text);
      return;
    case TLinkAction::kNone:
      return;
  }
}

namespace {

// The host's main window that has the plug-in's window; 0 when none.
plat::WindowHandle PluginWindow() {
  // Every host main window is checked in turn, and the first one holding the plug-in's window
  // gives the result.
  for (plat::WindowHandle host = plat::FindChild(0, 0, kHostMainClass); host != 0;
       host = plat::FindChild(0, host, kHostMainClass)) {
    if (const plat::WindowHandle own = plat::FindChild(host, 0, kMainObjectClass); own != 0) {
      return own;
    }
  }
  return 0;
}

void HandlerError(std::string_view text) {
  plat::MessageBox(0, text, kHandlerCaption, plat::kMbOk | plat::kMbIconExclamation);
}

// Starts the host from where its installer recorded it; false when it is
// not there.
bool StartHost() {
  // A leading quote is removed and the folder is taken up to the last slash or backslash before
  // the program name is added. A missing value, no separator or a missing program file gives
  // false.
  std::string location = plat::registry::ReadString(plat::registry::Root::kLocalMachine,
                                                    kHostUninstallKey, kUninstallValue)
                             .value_or(std::string());
  if (!location.empty() && location.front() == '"') location.erase(0, 1);
  const std::size_t end = location.find_last_of("\\/");
  if (end == std::string::npos) return false;
  const std::string program = location.substr(0, end + 1) + std::string(kHostProgram);
  if (!plat::FileExists(program)) return false;
  return plat::ShellOpen(0, program);
}

}  // namespace

void HandleNewsProtocolCommand(plat::WindowHandle, const std::string& commandLine, int) {
  plat::WindowHandle own = PluginWindow();
  // The host is started only when no host main window exists at all. A running host without the
  // plug-in's window leaves the link unsent and shows nothing.
  if (plat::FindChild(0, 0, kHostMainClass) == 0) {
    if (!StartHost()) {
      HandlerError(kCannotStart);
      return;
    }
    for (int poll = 0; poll < kStartPolls && (own = PluginWindow()) == 0; ++poll) {
      std::this_thread::sleep_for(kStartPoll);
    }
    if (own == 0) {
      HandlerError(kCannotStart);
      return;
    }
  }
  if (own == 0) return;
  // The link is cut to kMaxHandedLinkLength so it fits in an atom; when no atom can be made, the
  // handler ends silently.
  const plat::Atom atom =
      plat::GlobalAddAtom(std::string_view(commandLine).substr(0, kMaxHandedLinkLength));
  if (atom == 0) return;
  namespace um = unique_message;
  const std::uint32_t message = plat::RegisterWindowMessage(um::kName);
  // A probe answered by kProbeAnswer confirms that the window is the plug-in's. The link is then
  // posted, so this process does not wait, and the receiver deletes the atom. Without that answer
  // nobody will, so it is deleted here.
  if (plat::SendMessage(own, message, um::AsWParam(um::kProbe), um::kProbe) == um::kProbeAnswer) {
    plat::PostMessage(own, message, atom, um::kLink);
    return;
  }
  plat::GlobalDeleteAtom(atom);
  HandlerError(kCannotSend);
}

}  // namespace orvane
