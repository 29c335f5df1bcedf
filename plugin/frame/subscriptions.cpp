/*
 * Subscribes newsgroups by driving the host's own folder tree. It sends the host's new-folder
 * command and label-edit messages to create folders, then writes a news.ini into each newsgroup's
 * folder. OpenGroupBook gathers the mailbox's servers, preselects the current folder's server,
 * runs the group book, stores the choices on the main object and passes them to
 * ApplySubscriptions. ApplySubscriptions calls CreateGroupFolders for each accepted name, marks
 * the last entry's server state file as modified, and rewrites the filter rules. Everything runs
 * on the user-interface thread, because it moves the host's current folder and sends messages to
 * its windows.
 */
#include "plugin/frame/subscriptions.h"

#include <filesystem>
#include <system_error>

#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/message_queue.h"
#include "platform/window.h"
#include "plugin/dialogs/group_book.h"
#include "plugin/frame/group_select.h"
#include "plugin/frame/host_folder_tree.h"
#include "plugin/frame/host_pause.h"
#include "plugin/frame/orvane_main.h"
#include "plugin/frame/orvaneglobal.h"
#include "plugin/frame/velmo_api_binding.h"
#include "plugin/hostfiles/group_folder_name.h"
#include "plugin/nntp/server_address.h"
#include "plugin/settings/mymemini.h"
#include "plugin/settings/server_paths.h"
#include "plugin/strings/format_msg.h"
#include "plugin/strings/orvanestrings.h"
#include "plugin/strings/text_util.h"

namespace orvane {

namespace {

constexpr const char* kGeneralSection = "General";
constexpr const char* kNewsgroupKey = "Newsgroup";
constexpr const char* kServerKey = "Server";
constexpr const char* kPortKey = "Port";
constexpr const char* kModifiedKey = "/Modified";

std::string DataFolder() { return HostText(HostApi().VMA_GetDataFolder); }
std::string CurrentFolder() { return HostText(HostApi().VMA_GetCurrentFolder); }

void SetCurrentFolder(const std::string& folder) {
  if (HostApi().VMA_SetCurrentFolder) HostApi().VMA_SetCurrentFolder(folder.c_str());
}

// The error_code overload makes a missing or unreadable path report false instead of throwing.
bool DirectoryExists(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_directory(std::filesystem::path(path), error);
}

// Has the host add a subfolder under the current folder and names it
// `name`: the new-folder command, the label edit ended, and the end of the
// edit notified with the name as the user's text.
void MakeFolderThroughTree(const std::string& name) {
  const THostWindows& windows = HostWindows();
  // The steps must run in this order. The new-folder command creates an item under the current
  // folder. The pause lets the host handle it, and the label edit is then ended. The caret item is
  // taken as the new folder.
  plat::SendMessage(windows.main, plat::kWmCommand, hosttree::kNewFolderCommand, 0);
  PauseHandlingMessages(kHostPause);
  plat::SendMessage(windows.folderTree, hosttree::kTvmEndEditLabelNow, 1, 0);
  PauseHandlingMessages(kHostPause);
  hosttree::TTreeItem selected;
  selected.mask = hosttree::kTvifHandle | hosttree::kTvifParam;
  selected.item = static_cast<std::uintptr_t>(
      plat::SendMessage(windows.folderTree, hosttree::kTvmGetNextItem, hosttree::kTvgnCaret, 0));
  plat::SendMessage(windows.folderTree, hosttree::kTvmGetItem, 0,
                    reinterpret_cast<plat::LParam>(&selected));
  std::string text = name;
  hosttree::TTreeDisplayInfo info;
  info.header.windowFrom = windows.folderTree;
  info.header.idFrom = 0;
  info.header.code = hosttree::kTvnEndLabelEdit;
  info.item.mask = hosttree::kTvifText | hosttree::kTvifParam | hosttree::kTvifHandle;
  info.item.item = selected.item;
  info.item.param = selected.param;
  // The notification points into the local copy `text`, so it must stay alive until the host has
  // handled the send. textMax is its length without the terminator.
  info.item.text = text.data();
  info.item.textMax = static_cast<int>(text.size());
  // The end-of-edit notification goes to the main window as if the user had typed `name`, which is
  // what gives the new folder its name.
  plat::SendMessage(windows.main, plat::kWmNotify, 0, reinterpret_cast<plat::LParam>(&info));
  PauseHandlingMessages(kHostPause);
}

void ShowRefused(const std::string& newsgroup) {
  plat::MessageBox(HostWindows().main, FormatMsg(LoadStr(kMsgGroupNameRefused), {newsgroup}),
                   LoadStr(kCaptionError), plat::kMbOk | plat::kMbIconExclamation);
}

// A refused group keeps no subscription: the group book wrote its key.
void ForgetSubscription(const std::string& serverKey, const std::string& newsgroup) {
  TMyMemIniFile state(StateFilePath(serverKey));
  // The state file is changed only when it is opened exclusively and already holds the newsgroup's
  // key; otherwise it is left untouched.
  if (!state.IsExclusive() || !state.ValueExists(serverKey, newsgroup)) return;
  state.DeleteKey(serverKey, newsgroup);
  state.UpdateFile();
}

}  // namespace

// Each dot-separated part becomes one level, and the current folder moves down after each level so
// the next folder is made inside it. For example, "comp.lang.c" with mailbox "M\" and separator
// '\' checks data+"M\comp", then "M\comp\lang", then "M\comp\lang\c", and returns
// "M\comp\lang\c\".
std::string CreateGroupFolders(const std::string& newsgroup) {
  const std::string mailbox = HostText(HostApi().VMA_GetCurrentMailBox);
  const std::string data = DataFolder();
  const char separator = plat::PathSeparator();
  SetCurrentFolder(mailbox);
  std::string path = mailbox;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = newsgroup.find('.', start);
    const std::string component =
        newsgroup.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    // Existence is tested against the data folder plus the folder identifier, so a level already
    // on disk is reused rather than duplicated.
    if (!DirectoryExists(data + path + component)) MakeFolderThroughTree(component);
    path += component;
    path += separator;
    SetCurrentFolder(path);
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return path;
}

void ApplySubscriptions(const std::vector<std::string>& entries) {
  TOrvaneMain* main = MainObject();
  if (main == nullptr) return;
  if (!entries.empty()) {
    const THostWindows& windows = HostWindows();
    // Only when there is work to do, the folder tree is given a mouse-activation message, as a
    // click would, before the commands that act through it.
    plat::SendMessage(
        windows.folderTree, hosttree::kWmMouseActivate, windows.main,
        static_cast<plat::LParam>(hosttree::kHitTestCode |
                                  (hosttree::kMouseMessage << hosttree::kHighWordShift)));
  }
  const std::string data = DataFolder();
  nntp::TServerAddress last;
  bool any = false;
  for (const std::string& entry : entries) {
    // Without a TAB the whole entry is the newsgroup and the server spec is empty, so server.host
    // is empty.
    const std::size_t tab = entry.find('\t');
    const std::string newsgroup(strings::Trim(std::string_view(entry).substr(0, tab)));
    const nntp::TServerAddress server = nntp::ParseServerSpec(
        tab == std::string::npos ? std::string_view() : strings::Trim(entry.substr(tab + 1)));
    // A refused name skips everything below, including the update of `last`, so it never decides
    // which server gets marked.
    if (!IsSafeGroupFolderName(newsgroup)) {
      ShowRefused(newsgroup);
      // The subscription key can be found again only with a server, so nothing is forgotten for an
      // entry without a host.
      if (!server.host.empty()) ForgetSubscription(nntp::ServerKeyOf(server), newsgroup);
      continue;
    }
    const std::string folder = CreateGroupFolders(newsgroup);
    const std::string newsIni = FolderNewsIniPath(data, folder);
    // If the user answers Yes, the old news.ini is deleted so the next block writes a fresh one.
    // If the user answers No, the file still exists and the block below skips it, keeping the old
    // contents.
    if (!newsIni.empty() && plat::FileExists(newsIni) &&
        plat::MessageBox(HostWindows().main, FormatMsg(LoadStr(kMsgSameFolder), {newsgroup}),
                         LoadStr(kCaptionConfirm),
                         plat::kMbYesNo | plat::kMbIconQuestion) == plat::kIdYes) {
      std::error_code error;
      std::filesystem::remove(std::filesystem::path(newsIni), error);
    }
    // The folder must really exist on disk, because the tree steps may have failed to create it.
    // The refresh command is sent only after the file was written successfully.
    if (!newsIni.empty() && !plat::FileExists(newsIni) && DirectoryExists(data + folder)) {
      TMyMemIniFile ini(newsIni);
      ini.WriteString(kGeneralSection, kNewsgroupKey, newsgroup);
      ini.WriteString(kGeneralSection, kServerKey, server.host);
      ini.WriteInteger(kGeneralSection, kPortKey, server.port);
      if (ini.UpdateFile().ok()) {
        plat::SendMessage(HostWindows().main, plat::kWmCommand, hosttree::kRefreshCommand, 0);
      }
    }
    last = server;
    any = true;
  }
  // Only the last applied entry counts: if it has no host or a port of 0, no server is marked,
  // even when earlier entries had one.
  if (any && !last.host.empty() && last.port != 0) {
    const std::string key = nntp::ServerKeyOf(last);
    TMyMemIniFile state(StateFilePath(key));
    if (state.IsExclusive()) {
      state.WriteBool(key, kModifiedKey, true);
      state.UpdateFile();
    }
  }
  // This runs even for an empty list, so cancelling a subscribe still rewrites the rules.
  main->RewriteFilterRules();
}

void OpenGroupBook(const std::string& mailbox) {
  TOrvaneMain* main = MainObject();
  if (main == nullptr) return;
  const plat::WindowHandle hostMain = HostWindows().main;
  dialogs::TGroupBookContext context = GroupBookContext(*main);
  context.owner = hostMain;
  context.servers = main->ListMailboxServers(mailbox);
  if (!context.servers.empty()) {
    context.mode = dialogs::kGroupBookSubscribe;
    const std::string newsIni = FolderNewsIniPath(DataFolder(), CurrentFolder());
    if (!newsIni.empty() && plat::FileExists(newsIni)) {
      TMyMemIniFile ini(newsIni);
      // The current folder's news.ini gives a key such as "h:119" (or "h:0" when Port is missing).
      // Its position in the server list becomes the preselected server, and without a match the
      // default stays.
      const std::string key = ini.ReadString(kGeneralSection, kServerKey, "") + ":" +
                              std::to_string(ini.ReadInteger(kGeneralSection, kPortKey, 0));
      for (std::size_t i = 0; i < context.servers.size(); ++i) {
        if (context.servers[i] == key) {
          context.currentServer = static_cast<int>(i);
          break;
        }
      }
    }
  }
  // The choices are cleared before the dialog, so a cancelled book leaves the main object with no
  // choices.
  main->SubscribeChoices().clear();
  dialogs::TGroupBookResult result;
  if (dialogs::RunGroupBook(context, result)) {
    main->SubscribeChoices() = result.subscribeChoices;
    ApplySubscriptions(main->SubscribeChoices());
  }
  // The host main window is enabled again whether or not the book was confirmed.
  plat::EnableWindow(hostMain, true);
}

}  // namespace orvane
