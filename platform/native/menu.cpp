// Native backend: the process-wide menu table, the menu bars of windows, and
// pop-up menus that are recorded and answered by the chooser instead of
// being shown.
#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/common/menu_backend.h"
#include "platform/message_queue.h"
#include "platform/native/internal.h"

namespace plat {
namespace native {
namespace {

// One menu item. subMenu is non-zero only for pop-up items; command and separator items leave it
// 0.
struct ItemRecord {
  MenuItemKind kind = MenuItemKind::kCommand;
  MenuCommandId id = 0;
  std::string text;
  MenuHandle subMenu = 0;
  bool checked = false;
  bool greyed = false;
};

// holder links a menu to the single menu holding it, or is 0 when free. Insert refuses a menu that
// is already held, so the menus form trees.
struct MenuRecord {
  bool bar = false;
  MenuHandle holder = 0;  // the menu whose pop-up item holds this one
  std::vector<ItemRecord> items;
};

// Entries are created on demand by SetWindowMenu and DrawMenuBar, and removed by
// ForgetMenusOfWindows or by the re-checks after them.
struct WindowMenus {
  MenuHandle bar = 0;
  int redraws = 0;
};

struct MenuTable {
  std::mutex mutex;
  std::unordered_map<MenuHandle, MenuRecord> menus;
  std::unordered_map<WindowHandle, WindowMenus> windows;
  MenuHandle next = 0x30000;  // handles are never reused

  MenuRecord* Find(MenuHandle menu) {
    auto it = menus.find(menu);
    return it == menus.end() ? nullptr : &it->second;
  }
  ItemRecord* ItemAt(MenuHandle menu, int position) {
    MenuRecord* record = Find(menu);
    // A negative position, or one at or past the end, gives null.
    if (!record || position < 0 || position >= static_cast<int>(record->items.size())) {
      return nullptr;
    }
    return &record->items[static_cast<std::size_t>(position)];
  }

  // Erases a menu and the sub-menus below it; a menu bar erased is no
  // window's menu bar any more. The item that holds the menu is the
  // caller's to delete.
  void EraseTree(MenuHandle root) {
    // An explicit stack walks the tree. Example: bar A holds B, and B holds C; pending goes [A],
    // then [B] after A is erased, then [C].
    std::vector<MenuHandle> pending{root};
    while (!pending.empty()) {
      const MenuHandle menu = pending.back();
      pending.pop_back();
      auto it = menus.find(menu);
      // A handle that is already gone is skipped.
      if (it == menus.end()) continue;
      for (const ItemRecord& item : it->second.items) {
        if (item.subMenu != 0) pending.push_back(item.subMenu);
      }
      // Every window entry is scanned, so no window keeps an erased menu as its bar.
      for (auto& [window, state] : windows) {
        if (state.bar == menu) state.bar = 0;
      }
      menus.erase(it);
    }
  }

  // True when `menu` is `ancestor` or lies below it.
  bool IsWithin(MenuHandle menu, MenuHandle ancestor) {
    // This climbs the holder links until it reaches a free menu; the refusal of cycles in Insert
    // ends the climb.
    for (MenuHandle m = menu; m != 0;) {
      if (m == ancestor) return true;
      const MenuRecord* record = Find(m);
      m = record ? record->holder : 0;
    }
    return false;
  }
};

// Never destroyed: windows may go while static objects are being destroyed.
MenuTable& Table() {
  static MenuTable* table = new MenuTable;
  return *table;
}

MenuHandle Create(bool bar) {
  MenuTable& table = Table();
  std::lock_guard lock(table.mutex);
  const MenuHandle menu = table.next++;
  table.menus[menu].bar = bar;
  return menu;
}

bool Insert(MenuHandle menu, int position, ItemRecord item) {
  MenuTable& table = Table();
  std::lock_guard lock(table.mutex);
  MenuRecord* record = table.Find(menu);
  if (!record) return false;
  if (item.kind == MenuItemKind::kPopup) {
    MenuRecord* sub = table.Find(item.subMenu);
    // The sub-menu must exist, must not be a bar, must be free, and must not be an ancestor of
    // menu. Example: B holds C, so inserting B into C is refused, because C lies within B.
    if (!sub || sub->bar || sub->holder != 0 || table.IsWithin(menu, item.subMenu)) return false;
    sub->holder = menu;
  }
  auto& items = record->items;
  // With 3 items, position 5 or -1 appends at the end, and position 1 inserts before the second
  // item.
  const bool append = position < 0 || position >= static_cast<int>(items.size());
  items.insert(append ? items.end() : items.begin() + position, std::move(item));
  return true;
}

// Tracks `menu` for `owner`; `chosen` gets the choice. False when the menu
// or the window does not exist.
bool Track(MenuHandle menu, WindowHandle owner, int x, int y, bool returnsCommand,
           std::optional<MenuCommandId>& chosen) {
  // The choice is cleared first, so a false return leaves nothing chosen.
  chosen.reset();
  if (!IsMenu(menu) || !IsWindow(owner)) return false;
  // Called before the menu is read, so items the owner adds here appear in the record.
  NotifyMenuOpening(owner, menu, 0);  // the owner may still fill the menu
  TrackedPopupMenu record = backend::ReadTrackedPopupMenu(menu, owner, x, y, returnsCommand);
  backend::ChooseHere(record);  // without a chooser nothing is chosen
  chosen = record.chosen;
  backend::RecordTrackedPopupMenu(std::move(record));
  // With returnsCommand false, the choice reaches the owner as a posted kWmCommand with the id in
  // wParam; otherwise the caller gets the choice.
  if (!returnsCommand && chosen) {
    PostMessage(owner, kWmCommand, static_cast<WParam>(*chosen), 0);
  }
  return true;
}

}  // namespace

void ForgetMenusOfWindows(const std::vector<WindowHandle>& windows) {
  MenuTable& table = Table();
  std::lock_guard lock(table.mutex);
  for (WindowHandle window : windows) {
    auto it = table.windows.find(window);
    if (it == table.windows.end()) continue;
    // The bar is copied because the entry is erased before the tree.
    const MenuHandle bar = it->second.bar;
    table.windows.erase(it);
    if (bar != 0) table.EraseTree(bar);  // the system destroys a window's menu with it
  }
}

}  // namespace native

using namespace native;

namespace backend {

std::optional<MenuItemInfo> MenuItemAt(MenuHandle menu, int position) {
  MenuTable& table = Table();
  std::lock_guard lock(table.mutex);
  const ItemRecord* item = table.ItemAt(menu, position);
  if (!item) return std::nullopt;
  return MenuItemInfo{item->kind, item->id, item->text, item->subMenu, item->checked, item->greyed};
}

bool DeleteMenuItemAt(MenuHandle menu, int position, bool destroySubMenu) {
  MenuTable& table = Table();
  std::lock_guard lock(table.mutex);
  const ItemRecord* item = table.ItemAt(menu, position);
  if (!item) return false;
  // The handle is read before the erase, because the item pointer is invalid afterwards.
  const MenuHandle sub = item->subMenu;
  // This cannot be null, because ItemAt just found the menu.
  auto& items = table.Find(menu)->items;
  items.erase(items.begin() + position);
  if (sub != 0) {
    if (destroySubMenu) {
      table.EraseTree(sub);
    } else if (MenuRecord* record = table.Find(sub)) {
      // A kept sub-menu becomes free, so it can be inserted again.
      record->holder = 0;
    }
  }
  return true;
}

bool SetMenuItemCheckedAt(MenuHandle menu, int position, bool checked) {
  MenuTable& table = Table();
  std::lock_guard lock(table.mutex);
  ItemRecord* item = table.ItemAt(menu, position);
  if (!item) return false;
  item->checked = checked;
  return true;
}

bool SetMenuItemGreyedAt(MenuHandle menu, int position, bool greyed) {
  MenuTable& table = Table();
  std::lock_guard lock(table.mutex);
  ItemRecord* item = table.ItemAt(menu, position);
  if (!item) return false;
  item->greyed = greyed;
  return true;
}

bool SetMenuItemTextAt(MenuHandle menu, int position, std::string_view text) {
  MenuTable& table = Table();
  std::lock_guard lock(table.mutex);
  ItemRecord* item = table.ItemAt(menu, position);
  // Separators carry no text, so this returns false for them.
  if (!item || item->kind == MenuItemKind::kSeparator) return false;
  item->text = std::string(text);
  return true;
}

}  // namespace backend

MenuHandle CreateMenuBar() { return Create(true); }

MenuHandle CreatePopupMenu() { return Create(false); }

bool DestroyMenu(MenuHandle menu) {
  MenuTable& table = Table();
  std::lock_guard lock(table.mutex);
  const MenuRecord* record = table.Find(menu);
  if (!record) return false;
  // Unlike the system, leave no item behind that holds a dead menu.
  if (MenuRecord* holder = table.Find(record->holder)) {
    std::erase_if(holder->items, [&](const ItemRecord& item) { return item.subMenu == menu; });
  }
  // If this menu is a window's bar, EraseTree also clears that window's bar.
  table.EraseTree(menu);
  return true;
}

bool IsMenu(MenuHandle menu) {
  MenuTable& table = Table();
  std::lock_guard lock(table.mutex);
  return table.Find(menu) != nullptr;
}

int LiveMenuCount() {
  MenuTable& table = Table();
  std::lock_guard lock(table.mutex);
  return static_cast<int>(table.menus.size());
}

bool InsertCommandItem(MenuHandle menu, int position, MenuCommandId id, std::string_view text) {
  return Insert(menu, position, ItemRecord{MenuItemKind::kCommand, id, std::string(text)});
}

bool InsertPopupItem(MenuHandle menu, int position, std::string_view text, MenuHandle subMenu) {
  return Insert(menu, position, ItemRecord{MenuItemKind::kPopup, 0, std::string(text), subMenu});
}

bool InsertSeparator(MenuHandle menu, int position) {
  ItemRecord separator;
  separator.kind = MenuItemKind::kSeparator;
  return Insert(menu, position, std::move(separator));
}

int MenuItemCount(MenuHandle menu) {
  MenuTable& table = Table();
  std::lock_guard lock(table.mutex);
  const MenuRecord* record = table.Find(menu);
  // Returns -1 for an unknown menu, which sets it apart from an empty menu's 0.
  return record ? static_cast<int>(record->items.size()) : -1;
}

bool SetWindowMenu(WindowHandle window, MenuHandle menu) {
  // Only top-level windows take a bar. WindowExists and GetParent run outside the menu lock; by
  // the rules in internal.h, the menu lock does not nest with the window table's lock.
  if (!WindowExists(window) || GetParent(window) != 0) return false;
  MenuTable& table = Table();
  {
    std::lock_guard lock(table.mutex);
    // Menu 0 removes the bar. A held pop-up cannot become a bar.
    if (menu != 0) {
      const MenuRecord* record = table.Find(menu);
      if (!record || record->holder != 0) return false;
    }
    table.windows[window].bar = menu;
  }
  // The window may be destroyed between the first check and the store.
  if (WindowExists(window)) return true;
  // Destroyed meanwhile, after its menus were forgotten: forget this one.
  std::lock_guard lock(table.mutex);
  table.windows.erase(window);
  return false;
}

MenuHandle GetWindowMenu(WindowHandle window) {
  MenuTable& table = Table();
  std::lock_guard lock(table.mutex);
  auto it = table.windows.find(window);
  return it == table.windows.end() ? 0 : it->second.bar;
}

bool DrawMenuBar(WindowHandle window) {
  if (!WindowExists(window) || GetParent(window) != 0) return false;
  MenuTable& table = Table();
  {
    std::lock_guard lock(table.mutex);
    // Only counts redraws, which MenuBarRedrawCount reports. The same re-check as in SetWindowMenu
    // follows; if the window is gone, its entry and bar are dropped.
    ++table.windows[window].redraws;
  }
  if (WindowExists(window)) return true;
  std::lock_guard lock(table.mutex);
  table.windows.erase(window);
  return false;
}

int MenuBarRedrawCount(WindowHandle window) {
  MenuTable& table = Table();
  std::lock_guard lock(table.mutex);
  auto it = table.windows.find(window);
  // Returns 0 for a window with no entry.
  return it == table.windows.end() ? 0 : it->second.redraws;
}

bool TrackPopupMenu(MenuHandle menu, WindowHandle owner, int x, int y) {
  std::optional<MenuCommandId> chosen;
  return Track(menu, owner, x, y, false, chosen);
}

MenuCommandId TrackPopupMenuForCommand(MenuHandle menu, WindowHandle owner, int x, int y) {
  std::optional<MenuCommandId> chosen;
  Track(menu, owner, x, y, true, chosen);
  // Returns 0 when nothing was chosen, or when the menu or owner does not exist.
  return chosen.value_or(0);
}

void SetPopupMenuChooser(PopupMenuChooser chooser) { backend::SetChooserHere(std::move(chooser)); }

}  // namespace plat
