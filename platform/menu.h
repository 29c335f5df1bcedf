// Menus: menu bars and pop-up menus, their items, a window's menu bar, the
// notice a window gets when one of its menus opens, and pop-up menus tracked
// at a point of the screen.
//
// A menu is not tied to a thread: any thread may read or change one, and
// handles of one module are valid in every module of the process (the
// native backend keeps one table in the shared platform library; on Win32
// they are the system's menu handles). Texts are ANSI (Windows-1252) bytes;
// "&" marks the accelerator letter, "&&" stands for "&".
//
// The Win32 backend shows the system's menus. The native backend shows
// nothing: it keeps the menus in a table, and a tracked pop-up menu is
// recorded and answered by the chooser that the stand-in host or a test
// sets (see SetPopupMenuChooser); the Win32 backend uses that chooser too
// when one is set, instead of showing the menu.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace plat {

using MenuHandle = std::uintptr_t;  // 0 = no menu
using MenuCommandId = std::uint32_t;

// Creates an empty menu bar (for a top-level window) or an empty pop-up menu
// (a sub-menu, a context menu). Returns 0 on failure.
MenuHandle CreateMenuBar();
MenuHandle CreatePopupMenu();

// Destroys a menu and, with it, the sub-menus of its pop-up items. A menu
// that is still the menu bar of a window is no longer the window's menu bar
// afterwards. Remove a sub-menu from the menu that holds it (RemoveMenuItem)
// before destroying it on its own: the system would leave that item behind
// with a dead sub-menu (the native backend deletes the item). False when the
// handle names no menu.
bool DestroyMenu(MenuHandle menu);

bool IsMenu(MenuHandle menu);

// Number of live menus created through this layer (in this module on
// Win32); menus destroyed with a window or a parent menu count as gone.
int LiveMenuCount();

// --- Items -----------------------------------------------------------------

enum class MenuItemKind { kCommand, kPopup, kSeparator };

// `position` for insertion: the new item goes before the item at that
// position; kMenuAppend, or any position past the last item, appends it.
inline constexpr int kMenuAppend = -1;

// One item as read back.
struct MenuItemInfo {
  MenuItemKind kind = MenuItemKind::kCommand;
  MenuCommandId id = 0;    // command items only; 0 for pop-up items and separators
  std::string text;        // empty for separators
  MenuHandle subMenu = 0;  // pop-up items only
  bool checked = false;
  bool greyed = false;  // cannot be chosen
};

// Names an item: by its position in the menu (0 = first), or by command
// identifier. By command is the first command item with that identifier,
// the menu's items taken in order and each pop-up item's sub-menu searched,
// depth first, where it stands (as the system searches); pop-up items and
// separators are never found by command.
struct MenuItemRef {
  bool byCommand = false;
  int position = 0;
  MenuCommandId id = 0;

  static MenuItemRef ByPosition(int position) { return {false, position, 0}; }
  static MenuItemRef ByCommand(MenuCommandId id) { return {true, 0, id}; }
};

// Where an item stands: the menu that holds it and its position there.
struct MenuItemPlace {
  MenuHandle menu = 0;
  int position = -1;
};

// Inserts a command item, a pop-up item with `subMenu` (a pop-up menu, which
// the item then holds: it is destroyed with it) or a separator. False when a
// menu does not exist; the native backend also refuses a sub-menu that is
// held by another item, that is a menu bar, or that holds `menu` itself.
bool InsertCommandItem(MenuHandle menu, int position, MenuCommandId id, std::string_view text);
bool InsertPopupItem(MenuHandle menu, int position, std::string_view text, MenuHandle subMenu);
bool InsertSeparator(MenuHandle menu, int position);

// Number of items of the menu itself (not of its sub-menus); -1 when the
// handle names no menu.
int MenuItemCount(MenuHandle menu);

// The item, or nothing when there is no such item.
std::optional<MenuItemInfo> GetMenuItem(MenuHandle menu, MenuItemRef item);

// The position of the first command item with `id` among the menu's own
// items (sub-menus are not searched); -1 when there is none.
int MenuItemPosition(MenuHandle menu, MenuCommandId id);

// The first command item with `id` in the menu or any of its sub-menus, in
// the order of MenuItemRef::ByCommand; nothing when there is none.
std::optional<MenuItemPlace> FindMenuCommand(MenuHandle menu, MenuCommandId id);

// Deletes an item; the sub-menu of a pop-up item is destroyed with it.
bool DeleteMenuItem(MenuHandle menu, MenuItemRef item);
// Takes an item out of its menu; the sub-menu of a pop-up item is kept (its
// creator destroys it, or inserts it again).
bool RemoveMenuItem(MenuHandle menu, MenuItemRef item);

// States and text of an item. False when there is no such item; a separator
// takes no text.
bool SetMenuItemChecked(MenuHandle menu, MenuItemRef item, bool checked);
bool SetMenuItemGreyed(MenuHandle menu, MenuItemRef item, bool greyed);
bool SetMenuItemText(MenuHandle menu, MenuItemRef item, std::string_view text);

// --- A window's menu bar ---------------------------------------------------

// Makes `menu` (0: none) the menu bar of a top-level window. The earlier
// menu bar is not destroyed. A window that is destroyed destroys its menu
// bar with it, as the system does. False for a child window or a missing
// window or menu; the native backend also refuses a menu that a pop-up item
// holds.
bool SetWindowMenu(WindowHandle window, MenuHandle menu);
// The menu bar of a window; 0 when it has none.
MenuHandle GetWindowMenu(WindowHandle window);

// Redraws the menu bar of a top-level window after its items changed.
bool DrawMenuBar(WindowHandle window);
// How often DrawMenuBar succeeded for the window (through this module on
// Win32), so that tests see that a changed menu bar was redrawn; 0 for a
// window that is gone.
int MenuBarRedrawCount(WindowHandle window);

// --- Opening menus ---------------------------------------------------------

// Tells `owner` that `menu`, the item at `position` of the menu that holds
// it (0 for a menu of its own), is about to open: sends it kWmInitMenuPopup
// with wParam = the menu and lParam = the position, which the owner thread's
// call-window-procedure hooks see first. A host calls this before it shows
// one of its menus; the system does the same for the menus it shows itself,
// and tracking a pop-up menu (below) sends it too. False when the window or
// the menu does not exist.
bool NotifyMenuOpening(WindowHandle owner, MenuHandle menu, int position);

// An item of a tracked pop-up menu as it stood when it was offered, with the
// items of its sub-menu.
struct TrackedMenuItem {
  MenuItemInfo info;
  std::vector<TrackedMenuItem> subItems;
};

// A tracked pop-up menu as it was recorded.
struct TrackedPopupMenu {
  MenuHandle menu = 0;
  WindowHandle owner = 0;
  int x = 0, y = 0;             // screen point of the menu's top-left corner
  bool returnsCommand = false;  // TrackPopupMenuForCommand rather than TrackPopupMenu
  std::vector<TrackedMenuItem> items;
  // The command chosen; nothing when none was chosen, or when the system
  // tracked the menu and posted its choice itself.
  std::optional<MenuCommandId> chosen;
};

// Shows `menu` with its top-left corner at (x, y) on the screen for `owner`
// and lets the user choose. The owner first gets kWmInitMenuPopup (position
// 0). A chosen command is posted to the owner as kWmCommand (wParam = the
// command identifier, lParam = 0). True when the menu was shown.
bool TrackPopupMenu(MenuHandle menu, WindowHandle owner, int x, int y);

// As TrackPopupMenu, but nothing is posted: returns the chosen command
// identifier, 0 when none was chosen or the menu could not be shown. (An
// item whose identifier is 0 cannot be told from no choice this way.)
MenuCommandId TrackPopupMenuForCommand(MenuHandle menu, WindowHandle owner, int x, int y);

// Chooses for a tracked pop-up menu: gets the record (chosen not yet set)
// and returns the command identifier, or nothing for no choice. A choice
// that names no command item of the menu or its sub-menus, or a greyed one,
// counts as no choice, since a user could not have made it.
using PopupMenuChooser = std::function<std::optional<MenuCommandId>(const TrackedPopupMenu&)>;

// Sets the process-wide chooser (an empty one removes it). Native backend:
// without a chooser no item is chosen. Win32: without a chooser in any
// module of the process the system shows the menu. The chooser runs on a
// thread of the platform layer on Win32 when the menu is tracked by another
// module; it must not set or remove the chooser itself.
void SetPopupMenuChooser(PopupMenuChooser chooser);

// Ready-made choosers: the command with `id`; the first command item whose
// text is `text`, with or without its "&" markers (sub-menus searched).
PopupMenuChooser ChooseMenuCommand(MenuCommandId id);
PopupMenuChooser ChooseMenuText(std::string text);

// Every pop-up menu tracked so far, oldest first (on Win32: tracked through
// this module, or answered by its chooser for another module); and clearing
// the record.
std::vector<TrackedPopupMenu> TrackedPopupMenus();
void ClearTrackedPopupMenus();

}  // namespace plat
