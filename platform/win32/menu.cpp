// Menus on Win32: the system's menus. A pop-up menu is tracked by the
// system unless a chooser is set in some module of the process (tests, the
// stand-in host): then that chooser answers instead of showing the menu,
// through a relay (platform/win32/relay.h) when it belongs to another module.
#include "platform/common/menu_backend.h"
#include "platform/message_queue.h"
#include "platform/win32/relay.h"
#include "platform/window.h"

#include <windows.h>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <utility>

#undef PostMessage

namespace plat {
namespace {

// The service name under which this module opens its relay and under which other modules are
// asked.
constexpr char kMenuService[] = "OrvanePlatformMenuRelay";

HMENU AsMenu(MenuHandle menu) { return reinterpret_cast<HMENU>(menu); }
HWND AsWindow(WindowHandle window) { return reinterpret_cast<HWND>(window); }

struct MenuBook {
  std::mutex mu;
  // Only menus made by CreateMenuBar and CreatePopupMenu. Destroyed ones are pruned lazily, by
  // Created and LiveMenuCount.
  std::set<HMENU> created;              // by this module; pruned of dead ones
  // Count of successful DrawMenuBar calls per top-level window. Dead windows are pruned on each
  // redraw and on each lookup.
  std::map<HWND, int> redraws;          // pruned of dead windows
  // Created when SetPopupMenuChooser sets a chooser, and dropped when it clears one.
  std::unique_ptr<win32::Relay> relay;  // open while this module has a chooser
};

MenuBook& Book() {
  static MenuBook book;
  return book;
}

MenuHandle Created(HMENU menu) {
  // A failed system creation gives 0 and is not recorded.
  if (menu == nullptr) return 0;
  MenuBook& book = Book();
  std::lock_guard<std::mutex> lock(book.mu);
  std::erase_if(book.created, [](HMENU m) { return !::IsMenu(m); });
  book.created.insert(menu);
  return reinterpret_cast<MenuHandle>(menu);
}

bool Insert(MenuHandle menu, int position, MENUITEMINFOA& item) {
  const int count = MenuItemCount(menu);
  // MenuItemCount gives -1 for menu 0 or a menu the system rejects.
  if (count < 0) return false;
  // A negative or too-large position appends. For example, with 3 items, position 7 becomes 3 and
  // position -1 becomes 3.
  if (position < 0 || position > count) position = count;
  item.cbSize = sizeof(item);
  // TRUE means the index is a position, not a command id.
  return ::InsertMenuItemA(AsMenu(menu), static_cast<UINT>(position), TRUE, &item) != FALSE;
}

// A request to a relay: what it needs to read the menu, and where to put
// the choice. The asker waits for the answer, so the address stays valid;
// both modules are in this process.
struct RelayedChoice {
  bool chosen = false;
  MenuCommandId id = 0;
};

// Holds only integers, so it can be copied byte for byte into a string and back. The receiver
// checks the size before copying it out.
struct RelayRequest {
  std::uintptr_t menu;
  std::uintptr_t owner;
  std::int32_t x;
  std::int32_t y;
  std::uint32_t returnsCommand;
  // Address of the asker's RelayedChoice. The answering module writes the result through it.
  std::uintptr_t choice;  // RelayedChoice*
};

// Answers a relayed request with this module's chooser: 1 when it answered,
// 0 when the module has none.
std::intptr_t AnswerRelayed(const std::string& request) {
  RelayRequest r;
  // A request of any other size is not this layout and goes unanswered.
  if (request.size() != sizeof(r)) return 0;
  std::memcpy(&r, request.data(), sizeof(r));
  TrackedPopupMenu record =
      backend::ReadTrackedPopupMenu(r.menu, r.owner, r.x, r.y, r.returnsCommand != 0);
  // Without a chooser here the module reports 0, so the asker knows no one answered.
  if (!backend::ChooseHere(record)) return 0;
  auto* choice = reinterpret_cast<RelayedChoice*>(r.choice);
  choice->chosen = record.chosen.has_value();
  choice->id = record.chosen.value_or(0);
  // Recorded in the answering module as well as written back to the asker.
  backend::RecordTrackedPopupMenu(std::move(record));
  return 1;
}

// Asks another module's chooser; false when none answered.
bool ChooseByRelay(TrackedPopupMenu& record) {
  // Lives on this stack frame. The relay writes into it before AskRelay returns.
  RelayedChoice choice;
  const RelayRequest r{record.menu,
                       record.owner,
                       record.x,
                       record.y,
                       record.returnsCommand ? 1u : 0u,
                       reinterpret_cast<std::uintptr_t>(&choice)};
  // Read under the lock, but AskRelay is called after the lock is released.
  const win32::Relay* own = nullptr;
  {
    MenuBook& book = Book();
    std::lock_guard<std::mutex> lock(book.mu);
    own = book.relay.get();
  }
  if (win32::AskRelay(kMenuService, std::string(reinterpret_cast<const char*>(&r), sizeof(r)),
                      own) == 0) {
    return false;
  }
  // An empty choice leaves record.chosen empty. The call still returns true because a chooser did
  // answer.
  if (choice.chosen) record.chosen = choice.id;
  return true;
}

bool ChooserInProcess() {
  MenuBook& book = Book();
  std::lock_guard<std::mutex> lock(book.mu);
  // True when this module has a chooser, through its own relay, or another module's relay is open.
  return book.relay != nullptr || win32::RelayOpen(kMenuService, nullptr);
}

bool Track(MenuHandle menu, WindowHandle owner, int x, int y, bool returnsCommand,
           std::optional<MenuCommandId>& chosen) {
  // `chosen` is empty on every path where nothing is chosen.
  chosen.reset();
  if (!IsMenu(menu) || !IsWindow(owner)) return false;
  if (ChooserInProcess()) {
    NotifyMenuOpening(owner, menu, 0);  // as the system does: the owner may still fill it
    TrackedPopupMenu record = backend::ReadTrackedPopupMenu(menu, owner, x, y, returnsCommand);
    // The local chooser goes first and the relay only when there is none here. If neither answers,
    // nothing is chosen and true is still returned.
    if (!backend::ChooseHere(record)) ChooseByRelay(record);
    chosen = record.chosen;
    backend::RecordTrackedPopupMenu(std::move(record));
    if (!returnsCommand && chosen) {
      // Without TPM_RETURNCMD the choice is delivered as a posted command, with the id in wParam
      // and lParam 0.
      PostMessage(owner, kWmCommand, static_cast<WParam>(*chosen), 0);
    }
    return true;
  }
  UINT flags = TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON;
  if (returnsCommand) flags |= TPM_RETURNCMD;
  const BOOL result = ::TrackPopupMenuEx(AsMenu(menu), flags, x, y, AsWindow(owner), nullptr);
  TrackedPopupMenu record = backend::ReadTrackedPopupMenu(menu, owner, x, y, returnsCommand);
  // With TPM_RETURNCMD a result of 0 means cancelled, so record.chosen stays empty. For example,
  // choosing item 42 gives result 42.
  if (returnsCommand && result != 0) record.chosen = static_cast<MenuCommandId>(result);
  chosen = record.chosen;
  backend::RecordTrackedPopupMenu(std::move(record));
  // In return-command mode a 0 result is a cancel, not a failure, so the call still reports true.
  return returnsCommand || result != FALSE;
}

}  // namespace

namespace backend {

std::optional<MenuItemInfo> MenuItemAt(MenuHandle menu, int position) {
  // A negative position cannot be converted to UINT meaningfully, so it gives no item.
  if (position < 0) return std::nullopt;
  MENUITEMINFOA item = {};
  item.cbSize = sizeof(item);
  item.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STATE | MIIM_SUBMENU | MIIM_STRING;
  // The first call fills the kind, id, state and submenu. For MIIM_STRING without a buffer it also
  // fills cch, the text length without its terminator.
  if (!::GetMenuItemInfoA(AsMenu(menu), static_cast<UINT>(position), TRUE, &item)) {
    return std::nullopt;
  }
  MenuItemInfo info;
  // The separator check comes first, so a separator is never reported as a popup.
  if (item.fType & MFT_SEPARATOR) {
    info.kind = MenuItemKind::kSeparator;
  } else if (item.hSubMenu != nullptr) {
    info.kind = MenuItemKind::kPopup;
    info.subMenu = reinterpret_cast<MenuHandle>(item.hSubMenu);
  } else {
    info.kind = MenuItemKind::kCommand;
    info.id = item.wID;
  }
  info.checked = (item.fState & MFS_CHECKED) != 0;
  info.greyed = (item.fState & (MF_GRAYED | MF_DISABLED)) != 0;
  if (info.kind != MenuItemKind::kSeparator && item.cch > 0) {
    // A one-byte-larger buffer leaves room for the terminator. For example, "Open" has cch 4, gets
    // a buffer of 5 and is resized back to 4.
    std::string text(item.cch + 1, '\0');
    item.fMask = MIIM_STRING;
    item.dwTypeData = text.data();
    item.cch = static_cast<UINT>(text.size());
    if (::GetMenuItemInfoA(AsMenu(menu), static_cast<UINT>(position), TRUE, &item)) {
      // If this second call fails, the item is still returned with empty text.
      text.resize(item.cch);
      info.text = std::move(text);
    }
  }
  return info;
}

bool DeleteMenuItemAt(MenuHandle menu, int position, bool destroySubMenu) {
  if (position < 0) return false;
  const UINT at = static_cast<UINT>(position);
  // DeleteMenu also destroys the submenu, while RemoveMenu only detaches it so the caller keeps
  // it.
  return (destroySubMenu ? ::DeleteMenu(AsMenu(menu), at, MF_BYPOSITION)
                         : ::RemoveMenu(AsMenu(menu), at, MF_BYPOSITION)) != FALSE;
}

bool SetMenuItemCheckedAt(MenuHandle menu, int position, bool checked) {
  if (position < 0) return false;
  // CheckMenuItem returns the previous state, or -1 (as a DWORD) when there is no item at that
  // position.
  return ::CheckMenuItem(AsMenu(menu), static_cast<UINT>(position),
                         MF_BYPOSITION | (checked ? MF_CHECKED : MF_UNCHECKED)) !=
         static_cast<DWORD>(-1);
}

bool SetMenuItemGreyedAt(MenuHandle menu, int position, bool greyed) {
  if (position < 0) return false;
  return ::EnableMenuItem(AsMenu(menu), static_cast<UINT>(position),
                          MF_BYPOSITION | (greyed ? MF_GRAYED : MF_ENABLED)) != -1;
}

bool SetMenuItemTextAt(MenuHandle menu, int position, std::string_view text) {
  const std::optional<MenuItemInfo> current = MenuItemAt(menu, position);
  // Used to check that the item exists and is not a separator, since separators have no text to
  // set.
  if (!current || current->kind == MenuItemKind::kSeparator) return false;
  // A writable, null-terminated copy, because dwTypeData is a non-const pointer.
  std::string copy(text);
  MENUITEMINFOA item = {};
  item.cbSize = sizeof(item);
  // Only the text changes. The id, state and submenu stay as they were.
  item.fMask = MIIM_STRING;
  item.dwTypeData = copy.data();
  return ::SetMenuItemInfoA(AsMenu(menu), static_cast<UINT>(position), TRUE, &item) != FALSE;
}

}  // namespace backend

MenuHandle CreateMenuBar() { return Created(::CreateMenu()); }

MenuHandle CreatePopupMenu() { return Created(::CreatePopupMenu()); }

bool DestroyMenu(MenuHandle menu) { return menu != 0 && ::DestroyMenu(AsMenu(menu)) != FALSE; }

bool IsMenu(MenuHandle menu) { return menu != 0 && ::IsMenu(AsMenu(menu)) != FALSE; }

int LiveMenuCount() {
  MenuBook& book = Book();
  std::lock_guard<std::mutex> lock(book.mu);
  // Counts only this module's menus that are still alive.
  std::erase_if(book.created, [](HMENU m) { return !::IsMenu(m); });
  return static_cast<int>(book.created.size());
}

bool InsertCommandItem(MenuHandle menu, int position, MenuCommandId id, std::string_view text) {
  std::string copy(text);
  MENUITEMINFOA item = {};
  item.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING;
  item.fType = MFT_STRING;
  item.wID = id;
  item.dwTypeData = copy.data();
  return Insert(menu, position, item);
}

bool InsertPopupItem(MenuHandle menu, int position, std::string_view text, MenuHandle subMenu) {
  // The submenu must already be a live menu.
  if (!IsMenu(subMenu)) return false;
  std::string copy(text);
  MENUITEMINFOA item = {};
  item.fMask = MIIM_FTYPE | MIIM_SUBMENU | MIIM_STRING;
  item.fType = MFT_STRING;
  item.hSubMenu = AsMenu(subMenu);
  item.dwTypeData = copy.data();
  return Insert(menu, position, item);
}

bool InsertSeparator(MenuHandle menu, int position) {
  MENUITEMINFOA item = {};
  item.fMask = MIIM_FTYPE;
  item.fType = MFT_SEPARATOR;
  return Insert(menu, position, item);
}

int MenuItemCount(MenuHandle menu) {
  if (menu == 0) return -1;
  return ::GetMenuItemCount(AsMenu(menu));
}

bool SetWindowMenu(WindowHandle window, MenuHandle menu) {
  // Only top-level windows have menu bars. A menu of 0 removes the bar.
  if (!IsWindow(window) || GetParent(window) != 0) return false;
  if (menu != 0 && !IsMenu(menu)) return false;
  return ::SetMenu(AsWindow(window), AsMenu(menu)) != FALSE;
}

MenuHandle GetWindowMenu(WindowHandle window) {
  // A child window's "menu" is its control identifier.
  if (!IsWindow(window) || GetParent(window) != 0) return 0;
  return reinterpret_cast<MenuHandle>(::GetMenu(AsWindow(window)));
}

bool DrawMenuBar(WindowHandle window) {
  if (!IsWindow(window) || GetParent(window) != 0) return false;
  // The count below rises only when the system redraw succeeded.
  if (!::DrawMenuBar(AsWindow(window))) return false;
  MenuBook& book = Book();
  std::lock_guard<std::mutex> lock(book.mu);
  std::erase_if(book.redraws, [](const auto& entry) { return !::IsWindow(entry.first); });
  ++book.redraws[AsWindow(window)];
  return true;
}

int MenuBarRedrawCount(WindowHandle window) {
  MenuBook& book = Book();
  std::lock_guard<std::mutex> lock(book.mu);
  auto it = book.redraws.find(AsWindow(window));
  if (it == book.redraws.end()) return 0;
  // A destroyed window's entry is dropped and counts as 0, so a window reusing its handle starts
  // from zero.
  if (!::IsWindow(it->first)) {
    book.redraws.erase(it);
    return 0;
  }
  return it->second;
}

bool TrackPopupMenu(MenuHandle menu, WindowHandle owner, int x, int y) {
  std::optional<MenuCommandId> chosen;
  return Track(menu, owner, x, y, false, chosen);
}

MenuCommandId TrackPopupMenuForCommand(MenuHandle menu, WindowHandle owner, int x, int y) {
  std::optional<MenuCommandId> chosen;
  // 0 when nothing is chosen, the menu or owner is invalid, or tracking fails.
  Track(menu, owner, x, y, true, chosen);
  return chosen.value_or(0);
}

void SetPopupMenuChooser(PopupMenuChooser chooser) {
  const bool set = backend::SetChooserHere(std::move(chooser));
  // Declared outside the locked block, so a relay moved into it is destroyed when the function
  // returns, after the lock is released.
  std::unique_ptr<win32::Relay> closing;
  {
    MenuBook& book = Book();
    std::lock_guard<std::mutex> lock(book.mu);
    // Setting a chooser again keeps the relay that is already open.
    if (set && book.relay == nullptr) {
      book.relay = std::make_unique<win32::Relay>(kMenuService, &AnswerRelayed);
    } else if (!set) {
      closing = std::move(book.relay);
    }
  }
  // A relay being closed is joined outside the lock.
}

}  // namespace plat
