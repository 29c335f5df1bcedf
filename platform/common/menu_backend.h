// Menus: what each backend supplies by position, and what the portable part
// (common/menu.cpp) offers the backends for tracking pop-up menus.
//
// The portable part turns an item named by command into its place (menu and
// position) and hands the work to the backend's primitive for that place, so
// both backends find items the same way.
#pragma once

#include <optional>

#include "platform/menu.h"

namespace plat::backend {

// Backend primitives. `position` names an existing item of `menu`; each
// fails (nothing, false) when it does not.
std::optional<MenuItemInfo> MenuItemAt(MenuHandle menu, int position);
// Deletes the item; with `destroySubMenu` a pop-up item's sub-menu goes too.
bool DeleteMenuItemAt(MenuHandle menu, int position, bool destroySubMenu);
bool SetMenuItemCheckedAt(MenuHandle menu, int position, bool checked);
bool SetMenuItemGreyedAt(MenuHandle menu, int position, bool greyed);
bool SetMenuItemTextAt(MenuHandle menu, int position, std::string_view text);

// Offered to the backends.

// The record of `menu` about to be tracked for `owner`: its items, and
// those of its sub-menus, as they stand now; no choice yet.
TrackedPopupMenu ReadTrackedPopupMenu(MenuHandle menu, WindowHandle owner, int x, int y,
                                      bool returnsCommand);

// Runs this module's chooser on `record` and stores its choice there, after
// checking it (a command item of the menu that is not greyed; otherwise no
// choice). False, and the record unchanged, when this module has no chooser.
bool ChooseHere(TrackedPopupMenu& record);

// Sets this module's chooser; true when one is set now.
bool SetChooserHere(PopupMenuChooser chooser);

// Adds a record to this module's list of tracked pop-up menus.
void RecordTrackedPopupMenu(TrackedPopupMenu record);

}  // namespace plat::backend
