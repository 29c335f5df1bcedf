// Menus, the portable part: items named by command, the opening notice, and
// the chooser and record of tracked pop-up menus (platform/common/menu_backend.h).
#include <memory>
#include <mutex>
#include <utility>

#include "platform/common/menu_backend.h"
#include "platform/message_queue.h"
#include "platform/window.h"

namespace plat {
namespace {

// Sub-menus deeper than this are not searched: a menu that holds itself
// (which the system does not prevent) must not make a search endless.
constexpr int kMaxMenuDepth = 32;

// Depth-first in position order: a match inside an earlier pop-up wins over a later item of the
// outer menu, and searching stops below depth 32.
std::optional<MenuItemPlace> FindCommandIn(MenuHandle menu, MenuCommandId id, int depth) {
  if (depth > kMaxMenuDepth) return std::nullopt;
  const int count = MenuItemCount(menu);
  for (int position = 0; position < count; ++position) {
    const std::optional<MenuItemInfo> item = backend::MenuItemAt(menu, position);
    // Positions the backend cannot read are skipped, not treated as an end.
    if (!item) continue;
    if (item->kind == MenuItemKind::kCommand && item->id == id) {
      return MenuItemPlace{menu, position};
    }
    if (item->kind == MenuItemKind::kPopup && item->subMenu != 0) {
      if (auto found = FindCommandIn(item->subMenu, id, depth + 1)) return found;
    }
  }
  return std::nullopt;
}

std::optional<MenuItemPlace> Resolve(MenuHandle menu, MenuItemRef item) {
  // A command is searched in sub-menus too; a position names only an item of `menu` itself and is
  // range-checked here.
  if (item.byCommand) return FindMenuCommand(menu, item.id);
  if (item.position < 0 || item.position >= MenuItemCount(menu)) return std::nullopt;
  return MenuItemPlace{menu, item.position};
}

// Unreadable items are left out, so record positions can differ from menu positions; sub-menus
// past the depth limit keep their item but no subItems.
std::vector<TrackedMenuItem> ReadItems(MenuHandle menu, int depth) {
  std::vector<TrackedMenuItem> items;
  const int count = MenuItemCount(menu);
  for (int position = 0; position < count; ++position) {
    std::optional<MenuItemInfo> info = backend::MenuItemAt(menu, position);
    if (!info) continue;
    TrackedMenuItem item{std::move(*info), {}};
    if (item.info.subMenu != 0 && depth < kMaxMenuDepth) {
      item.subItems = ReadItems(item.info.subMenu, depth + 1);
    }
    items.push_back(std::move(item));
  }
  return items;
}

// A choice a user could make: a command item that is not greyed, in a
// sub-menu that can be opened.
bool Choosable(const std::vector<TrackedMenuItem>& items, MenuCommandId id) {
  for (const TrackedMenuItem& item : items) {
    if (item.info.greyed) continue;
    if (item.info.kind == MenuItemKind::kCommand && item.info.id == id) return true;
    // A greyed pop-up hides its whole subtree, since it is skipped before its items are looked at.
    if (item.info.kind == MenuItemKind::kPopup && Choosable(item.subItems, id)) return true;
  }
  return false;
}

// A menu text without its accelerator markers: "&&" is "&", any other "&"
// goes.
std::string WithoutMarkers(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&') {
      // Each marker is skipped and the character after it kept, so "&Save && Exit" becomes "Save &
      // Exit"; a trailing "&" is dropped.
      if (++i == text.size()) break;  // a marker at the end marks nothing
    }
    out.push_back(text[i]);
  }
  return out;
}

const TrackedMenuItem* FindByText(const std::vector<TrackedMenuItem>& items,
                                  std::string_view text) {
  for (const TrackedMenuItem& item : items) {
    if (item.info.kind == MenuItemKind::kCommand &&
        (item.info.text == text || WithoutMarkers(item.info.text) == text)) {
      return &item;
    }
    // Every item's subItems are searched, depth-first, so the first match in item order wins.
    if (const TrackedMenuItem* found = FindByText(item.subItems, text)) return found;
  }
  return nullptr;
}

// Shared by every thread of the module; the chooser sits in a shared_ptr so a copy can be used
// after the lock is released.
struct TrackLog {
  std::mutex mutex;
  std::shared_ptr<const PopupMenuChooser> chooser;
  std::vector<TrackedPopupMenu> tracked;
};

// Never destroyed: a pop-up menu may be tracked while static objects go.
TrackLog& Log() {
  static TrackLog* log = new TrackLog;
  return *log;
}

}  // namespace

namespace backend {

TrackedPopupMenu ReadTrackedPopupMenu(MenuHandle menu, WindowHandle owner, int x, int y,
                                      bool returnsCommand) {
  TrackedPopupMenu record;
  record.menu = menu;
  record.owner = owner;
  record.x = x;
  record.y = y;
  record.returnsCommand = returnsCommand;
  record.items = ReadItems(menu, 0);
  return record;
}

bool ChooseHere(TrackedPopupMenu& record) {
  std::shared_ptr<const PopupMenuChooser> chooser;
  {
    TrackLog& log = Log();
    std::lock_guard lock(log.mutex);
    // The copied pointer keeps this chooser alive even if SetChooserHere replaces it while it
    // runs.
    chooser = log.chooser;
  }
  if (!chooser) return false;
  // Cleared first, so a choice that fails Choosable leaves no choice, yet the function still
  // answers true.
  record.chosen.reset();
  // The chooser runs without the lock: it may look at the record list.
  const std::optional<MenuCommandId> choice = (*chooser)(record);
  if (choice && Choosable(record.items, *choice)) record.chosen = choice;
  return true;
}

bool SetChooserHere(PopupMenuChooser chooser) {
  TrackLog& log = Log();
  std::lock_guard lock(log.mutex);
  // An empty chooser clears the slot; a chooser already running keeps its own copy.
  log.chooser = chooser ? std::make_shared<const PopupMenuChooser>(std::move(chooser)) : nullptr;
  return log.chooser != nullptr;
}

void RecordTrackedPopupMenu(TrackedPopupMenu record) {
  TrackLog& log = Log();
  std::lock_guard lock(log.mutex);
  // Records pile up until ClearTrackedPopupMenus.
  log.tracked.push_back(std::move(record));
}

}  // namespace backend

std::optional<MenuItemInfo> GetMenuItem(MenuHandle menu, MenuItemRef item) {
  const std::optional<MenuItemPlace> place = Resolve(menu, item);
  if (!place) return std::nullopt;
  return backend::MenuItemAt(place->menu, place->position);
}

// Only items of `menu` itself, unlike FindMenuCommand, which descends; -1 when absent.
int MenuItemPosition(MenuHandle menu, MenuCommandId id) {
  const int count = MenuItemCount(menu);
  for (int position = 0; position < count; ++position) {
    const std::optional<MenuItemInfo> item = backend::MenuItemAt(menu, position);
    if (item && item->kind == MenuItemKind::kCommand && item->id == id) return position;
  }
  return -1;
}

std::optional<MenuItemPlace> FindMenuCommand(MenuHandle menu, MenuCommandId id) {
  return FindCommandIn(menu, id, 0);
}

bool DeleteMenuItem(MenuHandle menu, MenuItemRef item) {
  const std::optional<MenuItemPlace> place = Resolve(menu, item);
  // Delete destroys a pop-up's sub-menu; Remove, below, leaves it for the caller.
  return place && backend::DeleteMenuItemAt(place->menu, place->position, true);
}

bool RemoveMenuItem(MenuHandle menu, MenuItemRef item) {
  const std::optional<MenuItemPlace> place = Resolve(menu, item);
  return place && backend::DeleteMenuItemAt(place->menu, place->position, false);
}

bool SetMenuItemChecked(MenuHandle menu, MenuItemRef item, bool checked) {
  const std::optional<MenuItemPlace> place = Resolve(menu, item);
  return place && backend::SetMenuItemCheckedAt(place->menu, place->position, checked);
}

bool SetMenuItemGreyed(MenuHandle menu, MenuItemRef item, bool greyed) {
  const std::optional<MenuItemPlace> place = Resolve(menu, item);
  return place && backend::SetMenuItemGreyedAt(place->menu, place->position, greyed);
}

bool SetMenuItemText(MenuHandle menu, MenuItemRef item, std::string_view text) {
  const std::optional<MenuItemPlace> place = Resolve(menu, item);
  return place && backend::SetMenuItemTextAt(place->menu, place->position, text);
}

bool NotifyMenuOpening(WindowHandle owner, MenuHandle menu, int position) {
  if (!IsWindow(owner) || !IsMenu(menu)) return false;
  // Sent, not posted, so the owner has updated the menu by the time this returns.
  SendMessage(owner, kWmInitMenuPopup, static_cast<WParam>(menu), static_cast<LParam>(position));
  return true;
}

PopupMenuChooser ChooseMenuCommand(MenuCommandId id) {
  // Always proposes `id`; ChooseHere drops it when the menu has no choosable item with it.
  return [id](const TrackedPopupMenu&) -> std::optional<MenuCommandId> { return id; };
}

PopupMenuChooser ChooseMenuText(std::string text) {
  return [text = std::move(text)](const TrackedPopupMenu& menu) -> std::optional<MenuCommandId> {
    // Only the first matching item is tried; if it is greyed ChooseHere rejects it rather than
    // trying a later match.
    const TrackedMenuItem* item = FindByText(menu.items, text);
    if (!item) return std::nullopt;
    return item->info.id;
  };
}

std::vector<TrackedPopupMenu> TrackedPopupMenus() {
  TrackLog& log = Log();
  std::lock_guard lock(log.mutex);
  // A copy is returned so the caller can read it without holding the lock.
  return log.tracked;
}

void ClearTrackedPopupMenus() {
  TrackLog& log = Log();
  std::lock_guard lock(log.mutex);
  log.tracked.clear();
}

}  // namespace plat
