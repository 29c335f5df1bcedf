/*
 * Builds the host's menus from fixed tables, lets the plug-in fill each one through MenuInit, and
 * serves the "menu" commands by opening a menu as the user would and then either listing its items
 * or posting a chosen item's command. CreateMain must run before InitMain and before any "main"
 * request, since mainBar_ stays 0 until then and Open reports a missing menu. Context menus are
 * built afresh by each Open and destroyed by OpenedMenu when the request ends. Open always ends in
 * Refresh, so every report or choice sees the states that the availability callbacks give at that
 * moment.
 */
#include "standin/host_menus.h"

#include <cstdlib>
#include <optional>
#include <span>
#include <vector>

#include "platform/message_queue.h"
#include "platform/window.h"
#include "standin/command.h"

namespace standin {

namespace {

// VMC_OnMenuInit's menu types.
constexpr int kMenuTypeMain = 0;
constexpr int kMenuTypeMessageList = 1;
constexpr int kMenuTypeFolderTree = 2;
constexpr int kMenuTypeComposer = 10;

// Availability callback states.
constexpr int kStateGreyed = 1;
// Any other state, 0 for example, clears both the greyed and the checked mark in Refresh.
constexpr int kStateChecked = 2;

// The host's item that ends each context menu, after a separator.
constexpr plat::MenuCommandId kPropertiesItem = 0x80A7;

// Identifier 0 always means a separator, so no command in these tables can use 0.
constexpr plat::MenuCommandId kSeparator = 0;  // a separator in the tables below

struct ItemRow {
  plat::MenuCommandId id;  // kSeparator: a separator
  const char* text;
};
struct MenuRow {
  const char* text;
  // Views arrays of static storage, so the span never outlives its items.
  std::span<const ItemRow> items;
};

// Texts are Windows-1252, as the host's.
const ItemRow kFileItems[] = {{0x8007, "&Configurer les bo\xEEtes aux lettres..."},
                              {0x8022, "&Supprimer la bo\xEEte aux lettres"},
                              {0x8023, "Supprimer le &dossier"},
                              {kSeparator, ""},
                              {0xE141, "&Quitter"}};
// The Edit and View pop-ups are built from these same rows for both the main bar and each composer
// bar.
const ItemRow kEditItems[] = {{0xE122, "&Copier"}, {0xE12A, "&Tout s\xE9lectionner"}};
const ItemRow kViewItems[] = {{0xE800, "Barre d'&outils"}, {0xE801, "Barre d'\xE9&tat"}};
const ItemRow kMessageItems[] = {{0x8050, "&Nouveau message"}, {0x8051, "&R\xE9pondre"}};
const ItemRow kToolsItems[] = {{0x801D, "&Compacter le dossier"},
                               {0x80AC, "Compacter &tous les dossiers"},
                               {0x8044, "&Supprimer le dossier"}};
const ItemRow kHelpItems[] = {
    {0xE146, "&Sommaire"}, {kSeparator, ""}, {0xE140, "&A propos de Velmo..."}};
const MenuRow kMainMenu[] = {{"&Fichier", kFileItems},   {"&Edition", kEditItems},
                             {"&Affichage", kViewItems}, {"&Message", kMessageItems},
                             {"&Outils", kToolsItems},   {"&Aide", kHelpItems}};

const ItemRow kComposeFileItems[] = {{0x8070, "&Envoyer"}, {0xE102, "&Fermer"}};
const ItemRow kComposeInsertItems[] = {{0x8072, "&Fichier joint..."}};
const ItemRow kComposeToolsItems[] = {{0x8073, "&Orthographe"}};
const MenuRow kComposeMenu[] = {{"&Fichier", kComposeFileItems},
                                {"&Edition", kEditItems},
                                {"&Affichage", kViewItems},
                                {"&Ins\xE9rer", kComposeInsertItems},
                                {"&Outils", kComposeToolsItems}};

// BuildContext appends a separator and kPropertiesItem after these rows.
const ItemRow kListItems[] = {{0x8060, "&Ouvrir"}, {0x8051, "&R\xE9pondre"}};
const ItemRow kTreeItems[] = {{0x801D, "&Compacter le dossier"}, {0x8044, "&Supprimer le dossier"}};

// Appends in table order and stops at the first failure, leaving the items already added; the
// caller then destroys the menu.
bool AddItems(plat::MenuHandle menu, std::span<const ItemRow> items) {
  for (const ItemRow& item : items) {
    const bool ok = item.id == kSeparator
                        ? plat::InsertSeparator(menu, plat::kMenuAppend)
                        : plat::InsertCommandItem(menu, plat::kMenuAppend, item.id, item.text);
    if (!ok) return false;
  }
  return true;
}

// Returns 0 on any failure, after destroying the pop-up not yet attached and the bar itself.
plat::MenuHandle BuildBar(std::span<const MenuRow> menus) {
  const plat::MenuHandle bar = plat::CreateMenuBar();
  if (bar == 0) return 0;
  for (const MenuRow& row : menus) {
    const plat::MenuHandle popup = plat::CreatePopupMenu();
    if (popup == 0 || !AddItems(popup, row.items) ||
        !plat::InsertPopupItem(bar, plat::kMenuAppend, row.text, popup)) {
      if (popup != 0) plat::DestroyMenu(popup);
      plat::DestroyMenu(bar);
      return 0;
    }
  }
  return bar;
}

// Drops each '&' that has a character after it and keeps that character, so "a&&b" gives "a&b",
// "&Outils" gives "Outils" and a trailing '&' stays.
std::string WithoutMarkers(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

// An identifier written as 0xHEX or decimal; nothing for a text.
std::optional<plat::MenuCommandId> ParseId(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  // Base 0 reads "0x8007" as hex and "32775" as decimal, and a leading 0 means octal; a text such
  // as "&Outils" stops parsing at once, leaves *end non-NUL and falls through to the path lookup.
  const unsigned long value = std::strtoul(text.c_str(), &end, 0);
  if (end == nullptr || *end != '\0') return std::nullopt;
  return static_cast<plat::MenuCommandId>(value);
}

// The item at a path of texts; nothing when a step is missing.
std::optional<plat::MenuItemInfo> FindByPath(plat::MenuHandle menu, const std::string& path) {
  // Walks one level per '/'-separated step, taking the first non-separator item whose text matches
  // with or without its markers.
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = path.find('/', start);
    // On the last step slash is npos, so the substring runs to the end of the path.
    const std::string step = path.substr(start, slash - start);
    std::optional<plat::MenuItemInfo> found;
    const int count = plat::MenuItemCount(menu);
    for (int i = 0; i < count && !found; ++i) {
      auto info = plat::GetMenuItem(menu, plat::MenuItemRef::ByPosition(i));
      if (info && info->kind != plat::MenuItemKind::kSeparator &&
          (info->text == step || WithoutMarkers(info->text) == step)) {
        found = info;
      }
    }
    // The last step may be of any kind; Choose rejects anything that is not a command.
    if (!found || slash == std::string::npos) return found;
    // A step before the last must be a pop-up to descend into.
    if (found->kind != plat::MenuItemKind::kPopup) return std::nullopt;
    menu = found->subMenu;
    start = slash + 1;
  }
}

}  // namespace

// Only the context menu this request built is destroyed; the main and compose bars stay with their
// windows.
HostMenus::OpenedMenu::~OpenedMenu() {
  if (owned != 0) plat::DestroyMenu(owned);
}

HostMenus::HostMenus(Output* output, MainWindow* mainWindow, PluginLink* plugin)
    : output_(output), mainWindow_(mainWindow), plugin_(plugin) {}

Status HostMenus::CreateMain() {
  mainBar_ = BuildBar(kMainMenu);
  if (mainBar_ == 0 || !plat::SetWindowMenu(mainWindow_->main(), mainBar_)) {
    return Status::Error("cannot create the main menu");
  }
  return Status::OK();
}

void HostMenus::InitMain() {
  plugin_->MenuInit(mainWindow_->main(), mainBar_, kMenuTypeMain);
  plat::DrawMenuBar(mainWindow_->main());
}

// When the bar cannot be built or attached, it is destroyed, an error is reported and the plug-in
// is not called.
void HostMenus::CreateComposer(plat::WindowHandle compose) {
  const plat::MenuHandle bar = BuildBar(kComposeMenu);
  if (bar == 0 || !plat::SetWindowMenu(compose, bar)) {
    if (bar != 0) plat::DestroyMenu(bar);
    output_->Error("cannot create the composer's menu");
    return;
  }
  plugin_->MenuInit(compose, bar, kMenuTypeComposer);
  plat::DrawMenuBar(compose);
}

// The message-list type gets the list rows and every other type the tree rows; MenuInit comes
// last, so the plug-in sees the finished menu, Properties included.
plat::MenuHandle HostMenus::BuildContext(int menuType) {
  const plat::MenuHandle menu = plat::CreatePopupMenu();
  if (menu == 0) return 0;
  const bool ok =
      AddItems(menu,
               menuType == kMenuTypeMessageList ? std::span(kListItems) : std::span(kTreeItems)) &&
      plat::InsertSeparator(menu, plat::kMenuAppend) &&
      plat::InsertCommandItem(menu, plat::kMenuAppend, kPropertiesItem, "Propri\xE9t\xE9s");
  if (!ok) {
    plat::DestroyMenu(menu);
    return 0;
  }
  plugin_->MenuInit(mainWindow_->main(), menu, menuType);
  return menu;
}

// owned is set before the zero check, so a failed BuildContext leaves nothing for the destructor
// to destroy.
bool HostMenus::Open(const std::string& which, plat::WindowHandle compose, OpenedMenu* opened) {
  if (which == "main") {
    opened->menu = mainBar_;
    opened->owner = mainWindow_->main();
  } else if (which == "list" || which == "tree") {
    opened->owned = BuildContext(which == "list" ? kMenuTypeMessageList : kMenuTypeFolderTree);
    opened->menu = opened->owned;
    opened->owner = mainWindow_->main();
    // A context menu is itself a pop-up, so it gets its own opening notification at position 0;
    // the bars only have their nested pop-ups notified, in Refresh.
    if (opened->menu != 0) plat::NotifyMenuOpening(opened->owner, opened->menu, 0);
  } else if (which == "compose") {
    if (compose == 0) {
      output_->Error("no compose window is open");
      return false;
    }
    opened->menu = plat::GetWindowMenu(compose);
    opened->owner = compose;
  } else {
    output_->Error("no menu named " + which + " (main, list, tree, compose)");
    return false;
  }
  // Catches a main bar never created, a failed context build, and a compose window without a menu.
  if (opened->menu == 0) {
    output_->Error("the " + which + " menu does not exist");
    return false;
  }
  Refresh(opened->menu, opened->owner);
  return true;
}

// Recurses depth first and notifies each pop-up with its position before visiting it, so items the
// plug-in adds on opening get their states too.
void HostMenus::Refresh(plat::MenuHandle menu, plat::WindowHandle owner) {
  const int count = plat::MenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    auto info = plat::GetMenuItem(menu, plat::MenuItemRef::ByPosition(i));
    if (!info) continue;
    if (info->kind == plat::MenuItemKind::kPopup) {
      plat::NotifyMenuOpening(owner, info->subMenu, i);
      Refresh(info->subMenu, owner);
      continue;
    }
    if (info->kind != plat::MenuItemKind::kCommand) continue;
    const std::optional<int> state = mainWindow_->CommandState(static_cast<int>(info->id), owner);
    // An identifier with no registered callback keeps its current greyed and checked marks.
    if (!state) continue;
    const auto item = plat::MenuItemRef::ByPosition(i);
    plat::SetMenuItemGreyed(menu, item, *state == kStateGreyed);
    plat::SetMenuItemChecked(menu, item, *state == kStateChecked);
  }
}

// Returns the number of lines written, nested ones included. Positions come from i, so an item
// whose information cannot be read leaves a gap: if the fifth item is a pop-up, its second item
// reports as "5/2".
int HostMenus::ReportItems(const std::string& which, plat::MenuHandle menu,
                           const std::string& path) {
  int lines = 0;
  const int count = plat::MenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    auto info = plat::GetMenuItem(menu, plat::MenuItemRef::ByPosition(i));
    if (!info) continue;
    const std::string place = path + std::to_string(i + 1);
    std::string line = "menu " + which + " " + place;
    if (info->kind == plat::MenuItemKind::kSeparator) {
      line += " separator";
    } else if (info->kind == plat::MenuItemKind::kPopup) {
      line += " popup text=" + EscapeField(info->text);
    } else {
      line += " id=" + HexField(info->id);
      if (info->greyed) line += " greyed";
      if (info->checked) line += " checked";
      line += " text=" + EscapeField(info->text);
    }
    output_->Line(line);
    ++lines;
    if (info->kind == plat::MenuItemKind::kPopup) {
      lines += ReportItems(which, info->subMenu, place + "/");
    }
  }
  return lines;
}

void HostMenus::Report(const std::string& which, plat::WindowHandle compose) {
  OpenedMenu opened;
  if (!Open(which, compose, &opened)) return;
  const int lines = ReportItems(which, opened.menu, "");
  output_->Line("menu " + which + " end items=" + std::to_string(lines));
}

void HostMenus::Choose(const std::string& which, const std::string& item,
                       plat::WindowHandle compose) {
  OpenedMenu opened;
  if (!Open(which, compose, &opened)) return;
  std::optional<plat::MenuItemInfo> info;
  // An identifier is looked up through every nested pop-up, and the item is then read from the
  // menu that holds it.
  if (const auto id = ParseId(item)) {
    if (const auto place = plat::FindMenuCommand(opened.menu, *id)) {
      info = plat::GetMenuItem(place->menu, plat::MenuItemRef::ByPosition(place->position));
    }
  } else {
    info = FindByPath(opened.menu, item);
  }
  if (!info) {
    output_->Error("no such menu item: " + item);
    return;
  }
  if (info->kind != plat::MenuItemKind::kCommand) {
    output_->Error("not a command item: " + item);
    return;
  }
  // The greyed mark is current because Open has just run Refresh.
  if (info->greyed) {
    output_->Error("menu item is greyed: " + item);
    return;
  }
  output_->Line("chosen " + which + " id=" + HexField(info->id));
  // The command is posted, so it runs only once the message loop gets it, after this returns and
  // any context menu is destroyed; only the identifier is carried.
  plat::PostMessage(opened.owner, plat::kWmCommand, static_cast<plat::WParam>(info->id), 0);
}

}  // namespace standin
