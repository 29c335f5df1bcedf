#include "plugin/frame/menu_commands.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "platform/callconv.h"
#include "platform/event.h"
#include "platform/shell.h"
#include "platform/window.h"
#include "plugin/frame/article_commands.h"
#include "plugin/frame/body_requests.h"
#include "plugin/frame/download_more.h"
#include "plugin/frame/group_select.h"
#include "plugin/frame/host_dialog_step.h"
#include "plugin/frame/later_parts.h"
#include "plugin/frame/orvane_main.h"
#include "plugin/frame/orvaneglobal.h"
#include "plugin/frame/subscriptions.h"
#include "plugin/frame/velmo_api_binding.h"
#include "plugin/frame/version_info.h"
#include "plugin/settings/server_paths.h"
#include "plugin/strings/format_msg.h"
#include "plugin/strings/orvanestrings.h"
#include "plugin/strings/text_util.h"

namespace orvane {

namespace {

// Where the plug-in's items go in the host's menus (positions count from 0).
constexpr int kHelpMenuPosition = 5;         // the main menu's sixth menu: help
constexpr int kHelpItemFromEnd = 3;          // the help item: that many items before its end
constexpr int kPluginMenuPosition = 4;       // the main menu's fifth menu, or our own
constexpr int kComposerNewsgroupsMenu = 3;   // the composer's fourth menu
constexpr int kComposerHelpMenu = 4;         // the composer's fifth menu
constexpr VmaParam kCommandIdMask = 0xFFFF;  // the command in the callbacks' parameter

// Header buffers: the current mail's sender and identity, and the routing
// headers of a compose window.
constexpr int kMailHeaderSize = 8192;
constexpr int kComposeHeaderSize = 250;

constexpr const char* kComposeCommand = "Compose";

// --- The plug-in's pop-up menus ----------------------------------------------

// A pop-up menu of the plug-in. It may be placed into a menu of the host
// (which then holds it and destroys it when that menu is destroyed); it is
// taken out again before it is filled anew, and on release.
class TPluginPopup {
 public:
  TPluginPopup() = default;
  ~TPluginPopup() { Release(); }
  TPluginPopup(const TPluginPopup&) = delete;
  TPluginPopup& operator=(const TPluginPopup&) = delete;

  // An empty menu to fill: the earlier one taken out of the host's menu and
  // emptied, or a new one when there is none or the host destroyed it.
  // 0 when no menu could be made.
  plat::MenuHandle Prepare() {
    TakeOut();
    if (menu_ != 0 && !plat::IsMenu(menu_)) menu_ = 0;
    if (menu_ == 0) {
      menu_ = plat::CreatePopupMenu();
    } else {
      while (plat::MenuItemCount(menu_) > 0) {
        plat::DeleteMenuItem(menu_, plat::MenuItemRef::ByPosition(0));
      }
    }
    return menu_;
  }

  // Inserts the menu as a pop-up item `text` into `holder` at `position`;
  // `withSeparator`: a separator goes before it (and comes out with it).
  bool PlaceIn(plat::MenuHandle holder, int position, std::string_view text, bool withSeparator) {
    if (menu_ == 0 || !plat::InsertPopupItem(holder, position, text, menu_)) return false;
    holder_ = holder;
    text_ = std::string(text);
    withSeparator_ = withSeparator;
    if (withSeparator) plat::InsertSeparator(holder, position);
    return true;
  }

  // True when the menu is in a menu of the host.
  bool Placed() const { return PlacePosition() >= 0; }

  bool Owns(plat::MenuHandle menu) const { return menu != 0 && menu == menu_; }

  // Takes the menu out of the host's menu and destroys it.
  void Release() {
    TakeOut();
    if (menu_ != 0 && plat::IsMenu(menu_)) plat::DestroyMenu(menu_);
    menu_ = 0;
  }

 private:
  // Position of the item that holds the menu in the host's menu; -1 when
  // the menu is not placed, or no longer there.
  int PlacePosition() const {
    if (holder_ == 0 || menu_ == 0 || !plat::IsMenu(holder_)) return -1;
    const int count = plat::MenuItemCount(holder_);
    for (int position = 0; position < count; ++position) {
      const auto item = plat::GetMenuItem(holder_, plat::MenuItemRef::ByPosition(position));
      if (item && item->kind == plat::MenuItemKind::kPopup && item->subMenu == menu_ &&
          item->text == text_) {
        return position;
      }
    }
    return -1;
  }

  void TakeOut() {
    if (holder_ == 0) return;
    const int position = PlacePosition();
    if (position >= 0) {
      plat::RemoveMenuItem(holder_, plat::MenuItemRef::ByPosition(position));
      if (withSeparator_ && position > 0) {
        const auto before = plat::GetMenuItem(holder_, plat::MenuItemRef::ByPosition(position - 1));
        if (before && before->kind == plat::MenuItemKind::kSeparator) {
          plat::DeleteMenuItem(holder_, plat::MenuItemRef::ByPosition(position - 1));
        }
      }
    } else {
      // The host destroyed its menu, or deleted our item: either destroyed
      // our menu with it, and its handle may name another menu by now.
      menu_ = 0;
    }
    holder_ = 0;
  }

  plat::MenuHandle menu_ = 0;
  plat::MenuHandle holder_ = 0;  // the host's menu that holds it; 0: none
  std::string text_;
  bool withSeparator_ = false;
};

// --- The command table -------------------------------------------------------

int SubscribeState(VmaWindow);
int OnlineModeState(VmaWindow);
int NewsFolderState(VmaWindow);
int SetNewsgroupsState(VmaWindow compose);
template <TDownloadMore Command>
int DownloadMoreState(VmaWindow);

void RunSubscribe(VmaWindow);
void RunHostDialogStep(VmaWindow);
void RunOnlineMode(VmaWindow);
void RunCreateAccount(VmaWindow);
void RunPreferences(VmaWindow);
void RunPostNew(VmaWindow);
void RunCancelArticle(VmaWindow);
template <TDownloadMore Command>
void RunDownloadMore(VmaWindow);
template <bool SelectedOnly>
void RunDownloadBodies(VmaWindow);
void RunHelp(VmaWindow);
void RunSetNewsgroups(VmaWindow compose);
void RunComposerHelp(VmaWindow compose);

struct TCommandRow {
  TMenuCommand command;
  const char* caption;  // the host shows it as the command's description
  int menuType;
  int (*state)(VmaWindow window);  // availability; null: the host asks nothing
  void (*run)(VmaWindow window);
};

constexpr TCommandRow kCommands[kMenuCommandCount] = {
    {TMenuCommand::kSubscribe, "Subscribe Newsgroups", kMenuTypeMain, SubscribeState, RunSubscribe},
    {TMenuCommand::kHostDialogStep, "CancelV2Window(hidden)", kMenuTypeMain, nullptr,
     RunHostDialogStep},
    {TMenuCommand::kOnlineMode, "Change Online Mode", kMenuTypeMain, OnlineModeState,
     RunOnlineMode},
    {TMenuCommand::kCreateAccount, "Create New News Account", kMenuTypeMain, nullptr,
     RunCreateAccount},
    {TMenuCommand::kPreferences, "Orvane Preferences", kMenuTypeMain, nullptr, RunPreferences},
    {TMenuCommand::kPostNew, "Post New Article", kMenuTypeMain, NewsFolderState, RunPostNew},
    {TMenuCommand::kCancelArticle, "Cancel this article", kMenuTypeMain, nullptr, RunCancelArticle},
    {TMenuCommand::kDownload100More, "Download 100 more articles", kMenuTypeMain,
     DownloadMoreState<TDownloadMore::k100More>, RunDownloadMore<TDownloadMore::k100More>},
    {TMenuCommand::kDownloadAll, "Download all articles", kMenuTypeMain,
     DownloadMoreState<TDownloadMore::kAll>, RunDownloadMore<TDownloadMore::kAll>},
    {TMenuCommand::kCancelMore, "Cancel more download", kMenuTypeMain,
     DownloadMoreState<TDownloadMore::kCancel>, RunDownloadMore<TDownloadMore::kCancel>},
    {TMenuCommand::kRedownloadAll, "Re-download all articles", kMenuTypeMain,
     DownloadMoreState<TDownloadMore::kRedownloadAll>,
     RunDownloadMore<TDownloadMore::kRedownloadAll>},
    {TMenuCommand::kDownloadSelectedBodies, "Download Selected Body", kMenuTypeMain,
     NewsFolderState, RunDownloadBodies<true>},
    {TMenuCommand::kDownloadAllBodies, "Download All Body", kMenuTypeMain, NewsFolderState,
     RunDownloadBodies<false>},
    {TMenuCommand::kHelp, "Orvane Help", kMenuTypeMain, nullptr, RunHelp},
    {TMenuCommand::kSetNewsgroups, "Set Newsgroups", kMenuTypeComposer, SetNewsgroupsState,
     RunSetNewsgroups},
    {TMenuCommand::kComposerHelp, "Orvane Help", kMenuTypeComposer, nullptr, RunComposerHelp},
};

constexpr bool TableInCommandOrder() {
  for (int i = 0; i < kMenuCommandCount; ++i) {
    if (static_cast<int>(kCommands[i].command) != i) return false;
  }
  return true;
}
static_assert(TableInCommandOrder(), "one row per command, in registration order");

// --- State -------------------------------------------------------------------

// The identifiers the host gave the commands, the host main menu, and the
// plug-in's pop-up menus: for the life of the library.
struct TMenuState {
  // Statics go in the reverse order of their making: the platform's own
  // records of menus are made first, so that they outlive the menus that
  // this object releases when the library is unloaded.
  TMenuState() { plat::LiveMenuCount(); }

  std::array<int, kMenuCommandCount> ids{};
  plat::MenuHandle hostMainMenu = 0;
  TPluginPopup pluginMenu;
  TPluginPopup messageListMenu;
  TPluginPopup folderMenu;
};

TMenuState& State() {
  static TMenuState state;
  return state;
}

int IdOf(TMenuCommand command) { return State().ids[static_cast<std::size_t>(command)]; }

const TCommandRow* RowOfId(int id) {
  if (id == 0) return nullptr;
  for (const TCommandRow& row : kCommands) {
    if (IdOf(row.command) == id) return &row;
  }
  return nullptr;
}

// --- Small helpers -----------------------------------------------------------

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

bool ContainsNoCase(std::string_view text, std::string_view part) {
  const auto same = [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
  };
  return std::search(text.begin(), text.end(), part.begin(), part.end(), same) != text.end();
}

// A text as a menu item shows it: "&" would mark the next letter.
std::string LiteralMenuText(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '&') out.push_back('&');
    out.push_back(c);
  }
  return out;
}

std::string CurrentFolder() { return HostText(HostApi().VMA_GetCurrentFolder); }
std::string CurrentMailbox() { return HostText(HostApi().VMA_GetCurrentMailBox); }
std::string DataFolder() { return HostText(HostApi().VMA_GetDataFolder); }

bool CurrentFolderIsNews() {
  const std::string folder = CurrentFolder();
  TOrvaneMain* main = MainObject();
  return main != nullptr && !folder.empty() && main->IsNewsFolder(folder);
}

// The item of a menu at a position, when it is a pop-up: its sub-menu.
plat::MenuHandle SubMenuAt(plat::MenuHandle menu, int position) {
  const auto item = plat::GetMenuItem(menu, plat::MenuItemRef::ByPosition(position));
  return item && item->kind == plat::MenuItemKind::kPopup ? item->subMenu : 0;
}

// Appends the command's item, when the host registered the command.
void AppendCommand(plat::MenuHandle menu, TMenuCommand command, std::string_view text) {
  if (const int id = IdOf(command); id != 0) {
    plat::InsertCommandItem(menu, plat::kMenuAppend, static_cast<plat::MenuCommandId>(id), text);
  }
}

void AppendCommand(plat::MenuHandle menu, TMenuCommand command, int textId) {
  AppendCommand(menu, command, LoadStr(textId));
}

bool HoldsCommand(plat::MenuHandle menu, TMenuCommand command) {
  const int id = IdOf(command);
  return id != 0 && plat::FindMenuCommand(menu, static_cast<plat::MenuCommandId>(id)).has_value();
}

// --- Callbacks ---------------------------------------------------------------

// The host calls these from its menu handling, which no exception may reach.
void PLAT_STDCALL OnHostCommand(VmaWindow window, VmaParam param) {
  try {
    if (const TCommandRow* row = RowOfId(static_cast<int>(param & kCommandIdMask)))
      row->run(window);
  } catch (...) {
  }
}

int PLAT_STDCALL OnHostCommandState(VmaWindow window, VmaParam param) {
  try {
    const TCommandRow* row = RowOfId(static_cast<int>(param & kCommandIdMask));
    if (row == nullptr || row->state == nullptr) return kItemNormal;
    // The host asks only once the plug-in is started; before that no
    // command could act.
    if (MainObject() == nullptr) return kItemGreyed;
    return row->state(window);
  } catch (...) {
    return kItemGreyed;
  }
}

// Registers the commands of one menu type, each once.
void RegisterCommands(int menuType) {
  TMenuState& state = State();
  const TVelmoApi& api = HostApi();
  if (!api.VMA_RegisterCommand || !api.VMA_RegisterUICallback) return;
  for (const TCommandRow& row : kCommands) {
    if (row.menuType != menuType) continue;
    int& id = state.ids[static_cast<std::size_t>(row.command)];
    if (id != 0) continue;
    id = api.VMA_RegisterCommand(row.caption, menuType, OnHostCommand);
    if (id != 0 && row.state != nullptr) api.VMA_RegisterUICallback(id, OnHostCommandState);
  }
  if (const int step = IdOf(TMenuCommand::kHostDialogStep); step != 0) {
    SetHostDialogStepCommand(step);
  }
}

// --- Availability ------------------------------------------------------------

int GreyedUnless(bool available) { return available ? kItemNormal : kItemGreyed; }

int SubscribeState(VmaWindow) {
  const std::string mailbox = CurrentMailbox();
  return GreyedUnless(!mailbox.empty() && MainObject()->IsNewsMailbox(mailbox));
}

int OnlineModeState(VmaWindow) { return MainObject()->Online() ? kItemChecked : kItemNormal; }

int NewsFolderState(VmaWindow) { return GreyedUnless(CurrentFolderIsNews()); }

bool ComposeIsNews(VmaWindow compose) {
  return Contains(
      std::string(strings::Trim(ComposeHeader(compose, "X-Orvane-Server", kComposeHeaderSize))),
      ":");
}

int SetNewsgroupsState(VmaWindow compose) { return GreyedUnless(ComposeIsNews(compose)); }

template <TDownloadMore Command>
int DownloadMoreState(VmaWindow) {
  return GreyedUnless(CurrentFolderIsNews() && DownloadMoreEnabled(Command));
}

// --- Dispatch ----------------------------------------------------------------
// Every command needs the main object; the host delivers them only once the
// plug-in is started, but a stray one does nothing.

void RunSubscribe(VmaWindow) {
  if (MainObject() != nullptr) OpenGroupBook(CurrentMailbox());
}

void RunHostDialogStep(VmaWindow) {
  if (MainObject() != nullptr) HostDialogStep();
}

void RunOnlineMode(VmaWindow) {
  if (TOrvaneMain* main = MainObject(); main != nullptr) SwitchOnlineMode(!main->Online());
}

void RunCreateAccount(VmaWindow) {
  if (MainObject() != nullptr) CreateNewsAccount(std::string());
}

void RunPreferences(VmaWindow) {
  if (MainObject() != nullptr) OpenPreferences(HostWindows().main);
}

// The host opens its composer; the compose set-up makes it a news article.
void RunPostNew(VmaWindow) {
  if (MainObject() != nullptr && HostApi().VMA_Command) {
    HostApi().VMA_Command(HostWindows().main, kComposeCommand);
  }
}

void RunCancelArticle(VmaWindow) {
  if (MainObject() != nullptr) CancelArticle();
}

template <TDownloadMore Command>
void RunDownloadMore(VmaWindow) {
  if (MainObject() != nullptr) DownloadMore(Command);
}

template <bool SelectedOnly>
void RunDownloadBodies(VmaWindow) {
  if (MainObject() != nullptr) DownloadBodies(CurrentFolder(), SelectedOnly);
}

void RunHelp(VmaWindow) {
  if (TOrvaneMain* main = MainObject()) {
    plat::ShowHelp(HostWindows().main, main->HelpFile(), plat::kHelpContents);
  }
}

// Only a news message has newsgroups to choose.
void RunSetNewsgroups(VmaWindow compose) {
  if (MainObject() == nullptr) return;
  const std::string server =
      std::string(strings::Trim(ComposeHeader(compose, "X-Orvane-Server", kComposeHeaderSize)));
  const std::string newsgroup =
      std::string(strings::Trim(ComposeHeader(compose, "X-Orvane-To", kComposeHeaderSize)));
  if (Contains(server, ":") && !newsgroup.empty()) SelectCrossPost(compose, server, newsgroup);
}

void RunComposerHelp(VmaWindow compose) {
  if (TOrvaneMain* main = MainObject()) {
    plat::ShowHelp(compose != 0 ? compose : HostWindows().main, main->HelpFile(),
                   kComposerHelpTopic);
  }
}

// --- The host's menus --------------------------------------------------------

plat::MenuHandle HostMainMenu() {
  const plat::MenuHandle remembered = State().hostMainMenu;
  if (remembered != 0 && plat::IsMenu(remembered)) return remembered;
  return plat::GetWindowMenu(HostWindows().main);
}

// The help item goes into the host's help menu, once.
void AddHelpItem(plat::MenuHandle hostMenu) {
  const plat::MenuHandle help = SubMenuAt(hostMenu, kHelpMenuPosition);
  const int id = IdOf(TMenuCommand::kHelp);
  if (help == 0 || id == 0 || HoldsCommand(hostMenu, TMenuCommand::kHelp)) return;
  const int position = std::max(0, plat::MenuItemCount(help) - kHelpItemFromEnd);
  plat::InsertCommandItem(help, position, static_cast<plat::MenuCommandId>(id), LoadStr(kMenuHelp));
}

// A pop-up item whose menu begins with the online-mode command is a copy of
// the plug-in menu.
bool IsPluginMenuCopy(const plat::MenuItemInfo& item) {
  if (item.kind != plat::MenuItemKind::kPopup || item.subMenu == 0) return false;
  const auto first = plat::GetMenuItem(item.subMenu, plat::MenuItemRef::ByPosition(0));
  const int online = IdOf(TMenuCommand::kOnlineMode);
  return first && online != 0 && first->kind == plat::MenuItemKind::kCommand &&
         first->id == static_cast<plat::MenuCommandId>(online);
}

// Deletes the copies of the plug-in menu that are not ours (left by an
// earlier instance of the library): at the top level and one level down.
void DeleteOtherPluginMenus(plat::MenuHandle hostMenu) {
  const auto deleteCopies = [](plat::MenuHandle menu) {
    for (int position = plat::MenuItemCount(menu) - 1; position >= 0; --position) {
      const auto item = plat::GetMenuItem(menu, plat::MenuItemRef::ByPosition(position));
      if (item && IsPluginMenuCopy(*item) && !State().pluginMenu.Owns(item->subMenu)) {
        plat::DeleteMenuItem(menu, plat::MenuItemRef::ByPosition(position));
      }
    }
  };
  deleteCopies(hostMenu);
  for (int position = 0; position < plat::MenuItemCount(hostMenu); ++position) {
    if (const plat::MenuHandle sub = SubMenuAt(hostMenu, position)) deleteCopies(sub);
  }
}

// Places a context sub-menu before the host's anchor item, the last one in
// the menu, and a separator before the sub-menu (the anchor's own separator
// stays before the anchor). Without the anchor the sub-menu is left out.
void PlaceInContextMenu(TPluginPopup& popup, plat::MenuHandle context) {
  int position = -1;
  for (int i = plat::MenuItemCount(context) - 1; i >= 0 && position < 0; --i) {
    const auto item = plat::GetMenuItem(context, plat::MenuItemRef::ByPosition(i));
    if (item && item->kind == plat::MenuItemKind::kCommand && item->id == kHostContextAnchorItem) {
      position = i;
    }
  }
  if (position < 0) return;
  if (position > 0) {
    const auto before = plat::GetMenuItem(context, plat::MenuItemRef::ByPosition(position - 1));
    if (before && before->kind == plat::MenuItemKind::kSeparator) --position;
  }
  popup.PlaceIn(context, position, LoadStr(kMenuSubMenu), true);
}

void FillMainMenu(plat::MenuHandle menu) {
  TMenuState& state = State();
  RegisterCommands(kMenuTypeMain);
  if (state.hostMainMenu == 0 || !plat::IsMenu(state.hostMainMenu)) state.hostMainMenu = menu;
  AddHelpItem(menu);
  if (MainObject() != nullptr && !state.pluginMenu.Placed()) BuildPluginMenu();
}

// Exactly one message of the list is selected.
bool OneMessageSelected() {
  const TVelmoApi& api = HostApi();
  if (!api.VMA_GetNextMail) return false;
  constexpr int kMailIdSize = 1024;
  char mail[kMailIdSize] = {};
  const int first = api.VMA_GetNextMail(-1, mail, kMailIdSize, 1);
  return first >= 0 && api.VMA_GetNextMail(first, mail, kMailIdSize, 1) < 0;
}

// Only one's own article can be cancelled: one selected message of a news
// folder whose sender holds the address of the current profile.
bool OwnArticleSelected() {
  TOrvaneMain* main = MainObject();
  if (main == nullptr || !OneMessageSelected()) return false;
  const std::string from = std::string(strings::Trim(CurrentMailHeader("From", kMailHeaderSize)));
  const std::string messageId =
      std::string(strings::Trim(CurrentMailHeader("Message-Id", kMailHeaderSize)));
  const std::string address = main->CurrentMailAddress();
  // Programs differ in the case of an address, never in its letters.
  return !address.empty() && ContainsNoCase(from, address) && !messageId.empty() &&
         CurrentFolderIsNews();
}

void FillMessageListMenu(plat::MenuHandle context) {
  TPluginPopup& popup = State().messageListMenu;
  const plat::MenuHandle menu = popup.Prepare();
  if (menu == 0) return;
  AppendCommand(menu, TMenuCommand::kDownloadSelectedBodies, kMenuDownloadSelectedBodies);
  if (OwnArticleSelected()) AppendCommand(menu, TMenuCommand::kCancelArticle, kMenuCancelArticle);
  PlaceInContextMenu(popup, context);
}

void FillFolderTreeMenu(plat::MenuHandle context) {
  std::string group;
  if (const std::string folder = CurrentFolder(); !folder.empty()) {
    group = std::string(strings::Trim(FolderNewsgroup(DataFolder(), folder)));
  }
  if (group.empty()) group = LoadStr(kMenuDefaultGroup);
  TPluginPopup& popup = State().folderMenu;
  const plat::MenuHandle menu = popup.Prepare();
  if (menu == 0) return;
  AppendCommand(menu, TMenuCommand::kSubscribe, kMenuSubscribe);
  AppendCommand(menu, TMenuCommand::kPostNew,
                FormatMsg(LoadStr(kMenuNewArticleOn), {LiteralMenuText(group)}));
  plat::InsertSeparator(menu, plat::kMenuAppend);
  AppendCommand(menu, TMenuCommand::kDownloadAllBodies, kMenuDownloadAllBodies);
  plat::InsertSeparator(menu, plat::kMenuAppend);
  AppendCommand(menu, TMenuCommand::kDownload100More, kMenuDownload100More);
  AppendCommand(menu, TMenuCommand::kDownloadAll, kMenuDownloadAll);
  AppendCommand(menu, TMenuCommand::kCancelMore, kMenuCancelMore);
  AppendCommand(menu, TMenuCommand::kRedownloadAll, kMenuRedownloadAll);
  PlaceInContextMenu(popup, context);
}

// Appends a separator and the command's item to the composer's menu at
// `position`, unless that menu has it already.
void AddComposerItem(plat::MenuHandle composer, int position, TMenuCommand command, int textId) {
  const plat::MenuHandle menu = SubMenuAt(composer, position);
  if (menu == 0 || IdOf(command) == 0 || HoldsCommand(menu, command)) return;
  plat::InsertSeparator(menu, plat::kMenuAppend);
  AppendCommand(menu, command, textId);
}

void FillComposerMenu(plat::MenuHandle composer) {
  RegisterCommands(kMenuTypeComposer);
  AddComposerItem(composer, kComposerNewsgroupsMenu, TMenuCommand::kSetNewsgroups,
                  kMenuSetNewsgroups);
  AddComposerItem(composer, kComposerHelpMenu, TMenuCommand::kComposerHelp, kMenuHelp);
}

}  // namespace

int RegisteredCommandId(TMenuCommand command) { return IdOf(command); }

void FillHostMenu(VmaWindow, VmaMenu menu, int menuType) {
  const auto handle = static_cast<plat::MenuHandle>(menu);
  if (!HostApiBound() || handle == 0 || !plat::IsMenu(handle)) return;
  switch (menuType) {
    case kMenuTypeMain:
      FillMainMenu(handle);
      break;
    case kMenuTypeMessageList:
      FillMessageListMenu(handle);
      break;
    case kMenuTypeFolderTree:
      FillFolderTreeMenu(handle);
      break;
    case kMenuTypeComposer:
      FillComposerMenu(handle);
      break;
    default:
      break;
  }
}

void BuildPluginMenu() {
  if (TOrvaneMain* main = MainObject()) BuildPluginMenu(main->Settings().MainMenu);
}

void BuildPluginMenu(bool ownTopLevelMenu) {
  TMenuState& state = State();
  const plat::MenuHandle host = HostMainMenu();
  // The plug-in menu is the online-mode command's menu.
  if (IdOf(TMenuCommand::kOnlineMode) == 0 || host == 0) return;
  const plat::MenuHandle menu = state.pluginMenu.Prepare();
  if (menu == 0) return;
  DeleteOtherPluginMenus(host);
  AppendCommand(menu, TMenuCommand::kOnlineMode, kMenuOnlineMode);
  AppendCommand(menu, TMenuCommand::kSubscribe, kMenuSubscribe);
  plat::InsertSeparator(menu, plat::kMenuAppend);
  AppendCommand(menu, TMenuCommand::kCreateAccount, kMenuCreateAccount);
  plat::InsertSeparator(menu, plat::kMenuAppend);
  AppendCommand(menu, TMenuCommand::kPreferences, kMenuPreferences);
  // A host main menu without a fifth menu gets the plug-in menu as a menu
  // of its own: a sub-menu must be reachable.
  const plat::MenuHandle fifth = SubMenuAt(host, kPluginMenuPosition);
  if (ownTopLevelMenu || fifth == 0) {
    state.pluginMenu.PlaceIn(host, kPluginMenuPosition, LoadStr(kMenuMainMenu), false);
  } else {
    state.pluginMenu.PlaceIn(fifth, plat::kMenuAppend, LoadStr(kMenuMainMenu), false);
  }
  plat::DrawMenuBar(HostWindows().main);
}

void ReleasePluginMenus() {
  TMenuState& state = State();
  const bool wasPlaced = state.pluginMenu.Placed();
  state.pluginMenu.Release();
  state.messageListMenu.Release();
  state.folderMenu.Release();
  if (wasPlaced) plat::DrawMenuBar(HostWindows().main);
}

bool ShowNewsgroupPopup(const std::vector<std::string>& items, int checked, int x, int y,
                        plat::WindowHandle commandWindow) {
  if (items.empty()) return false;
  TPluginPopup popup;
  const plat::MenuHandle menu = popup.Prepare();
  if (menu == 0) return false;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const auto id = static_cast<plat::MenuCommandId>(i);
    plat::InsertCommandItem(menu, plat::kMenuAppend, id, LiteralMenuText(items[i]));
    if (static_cast<int>(i) == checked) {
      plat::SetMenuItemChecked(menu, plat::MenuItemRef::ByPosition(static_cast<int>(i)), true);
    }
  }
  return plat::TrackPopupMenu(menu, commandWindow, x, y);
}

std::optional<std::string> MenuItemText(VmaMenu menu, int index) {
  const auto item =
      plat::GetMenuItem(static_cast<plat::MenuHandle>(menu), plat::MenuItemRef::ByPosition(index));
  if (!item) return std::nullopt;
  return item->text;
}

void DeleteAllMenuItems(VmaMenu menu) {
  const auto handle = static_cast<plat::MenuHandle>(menu);
  for (int count = plat::MenuItemCount(handle); count > 0; --count) {
    plat::DeleteMenuItem(handle, plat::MenuItemRef::ByPosition(0));
  }
}

// Going offline first stops a body download that is running; going online
// fetches the body of the message on screen.
void SwitchOnlineMode(bool online) {
  TOrvaneMain* main = MainObject();
  if (main == nullptr) return;
  if (!online) main->AbortBodyDownload();
  main->SetOnline(online);
  if (online) {
    const std::string mail = HostText(HostApi().VMA_GetCurrentMail);
    if (!mail.empty()) RequestOpenedBody(mail);
  }
}

}  // namespace orvane
