// Menus: items by position and by command, sub-menus, states, menu bars of
// windows, the opening notice, and tracked pop-up menus with a chooser.
#include <string>
#include <vector>

#include "platform/menu.h"
#include "tests/platform/leak_check.h"

namespace {

using plat::MenuHandle;
using plat::MenuItemKind;
using plat::MenuItemRef;
using plat::WindowHandle;

// Popup tracking keeps a chooser and a record of tracked menus beyond a single test, so this
// fixture resets both.
class MenuTest : public PlatformTest {
 protected:
  // Cleared before the base TearDown runs its leak checks, so the next test starts with no chooser
  // and an empty record.
  void TearDown() override {
    plat::SetPopupMenuChooser({});
    plat::ClearTrackedPopupMenus();
    PlatformTest::TearDown();
  }
};

// A top-level window that records the messages it gets.
struct Owner {
  struct Call {
    std::uint32_t msg;
    plat::WParam wParam;
    plat::LParam lParam;
  };
  // Every message except kWmCreate, in arrival order, so a test sees only what its menu calls
  // caused.
  std::vector<Call> calls;
  WindowHandle handle = 0;

  Owner() {
    // The procedure captures this, so an Owner must stay where it was built for as long as its
    // window lives.
    handle = plat::CreateWindow(
        "TMenuOwner", 0,
        [this](WindowHandle, std::uint32_t m, plat::WParam w, plat::LParam l) -> plat::LResult {
          if (m != plat::kWmCreate) calls.push_back({m, w, l});
          return 0;
        });
  }
  // Destroying the window also destroys any menu bar it has, as MenuBarRedrawCount's test shows.
  ~Owner() { plat::DestroyWindow(handle); }
};

std::string Text(MenuHandle menu, MenuItemRef item) {
  auto info = plat::GetMenuItem(menu, item);
  return info ? info->text : "<none>";
}

// Traced inserts: sub becomes {7, 10} because 7 goes in at 0; menu grows [7], [sep, 7], [Plus,
// sep, 7], [10, Plus, sep, 7]; position 99 lies past the end, so 11 is appended at 4 and then
// deleted by that position, leaving four items.
TEST_F(MenuTest, ItemsByPositionAndByCommandAcrossSubMenus) {
  // menu: [0] 10 "&Ouvrir"  [1] "Plus" > {7 "Sept", 10 "Dix bis"}  [2] ---  [3] 7 "Sept haut"
  MenuHandle menu = plat::CreatePopupMenu();
  MenuHandle sub = plat::CreatePopupMenu();
  ASSERT_NE(menu, 0u);
  ASSERT_NE(sub, 0u);
  EXPECT_TRUE(plat::InsertCommandItem(sub, plat::kMenuAppend, 10, "Dix bis"));
  EXPECT_TRUE(plat::InsertCommandItem(sub, 0, 7, "Sept"));
  EXPECT_TRUE(plat::InsertCommandItem(menu, plat::kMenuAppend, 7, "Sept haut"));
  EXPECT_TRUE(plat::InsertSeparator(menu, 0));
  EXPECT_TRUE(plat::InsertPopupItem(menu, 0, "Plus", sub));
  EXPECT_TRUE(plat::InsertCommandItem(menu, 0, 10, "&Ouvrir"));
  EXPECT_TRUE(plat::InsertCommandItem(menu, 99, 11, "past the end appends"));
  EXPECT_TRUE(plat::DeleteMenuItem(menu, MenuItemRef::ByPosition(4)));
  ASSERT_EQ(plat::MenuItemCount(menu), 4);
  EXPECT_EQ(plat::MenuItemCount(sub), 2);

  auto popup = plat::GetMenuItem(menu, MenuItemRef::ByPosition(1));
  ASSERT_TRUE(popup);
  EXPECT_EQ(popup->kind, MenuItemKind::kPopup);
  EXPECT_EQ(popup->text, "Plus");
  EXPECT_EQ(popup->subMenu, sub);
  // A pop-up item has id 0.
  EXPECT_EQ(popup->id, 0u);
  auto separator = plat::GetMenuItem(menu, MenuItemRef::ByPosition(2));
  ASSERT_TRUE(separator);
  EXPECT_EQ(separator->kind, MenuItemKind::kSeparator);
  EXPECT_EQ(separator->text, "");
  auto command = plat::GetMenuItem(menu, MenuItemRef::ByPosition(3));
  ASSERT_TRUE(command);
  EXPECT_EQ(command->kind, MenuItemKind::kCommand);
  EXPECT_EQ(command->id, 7u);
  EXPECT_FALSE(command->checked || command->greyed);
  // Positions past the end or below zero yield no item.
  EXPECT_FALSE(plat::GetMenuItem(menu, MenuItemRef::ByPosition(4)));
  EXPECT_FALSE(plat::GetMenuItem(menu, MenuItemRef::ByPosition(-1)));

  // By command: the first in item order, a sub-menu searched where it stands.
  struct Case {
    plat::MenuCommandId id;
    MenuHandle menu;
    int position;  // -1: not found
    int ownPosition;
    const char* text;
  };
  // FindMenuCommand walks items in order and enters a sub-menu at its own position, so for 7 the
  // sub-menu at position 1 wins over the top-level 7 at position 3; MenuItemPosition looks only at
  // the menu's own items, hence 3.
  const Case cases[] = {
      {10, menu, 0, 0, "&Ouvrir"},
      {7, sub, 0, 3, "Sept"},    // the sub-menu stands before the top-level 7
      {0, 0, -1, -1, "<none>"},  // pop-up items and separators have no command
      {99, 0, -1, -1, "<none>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    auto place = plat::FindMenuCommand(menu, c.id);
    ASSERT_EQ(place.has_value(), c.position >= 0);
    if (place) {
      EXPECT_EQ(place->menu, c.menu);
      EXPECT_EQ(place->position, c.position);
    }
    EXPECT_EQ(plat::MenuItemPosition(menu, c.id), c.ownPosition);
    // ByCommand follows the same search as FindMenuCommand, so command 7 reads "Sept", not "Sept
    // haut".
    EXPECT_EQ(Text(menu, MenuItemRef::ByCommand(c.id)), c.text);
  }

  // An invalid handle gives a count of -1 rather than 0.
  EXPECT_EQ(plat::MenuItemCount(0), -1);
  EXPECT_TRUE(plat::DestroyMenu(menu));
  EXPECT_FALSE(plat::IsMenu(sub));  // destroyed with the menu that held it
  // A second destroy of the same handle fails.
  EXPECT_FALSE(plat::DestroyMenu(menu));
  EXPECT_EQ(plat::MenuItemCount(menu), -1);
}

// Layout: menu [0] command 3, [1] separator, [2] pop-up over sub; sub [0] command 12. ByCommand on
// menu reaches command 12 inside sub, while ByPosition acts only on the menu's own items.
TEST_F(MenuTest, StatesAndTextByPositionOrCommand) {
  MenuHandle menu = plat::CreatePopupMenu();
  MenuHandle sub = plat::CreatePopupMenu();
  plat::InsertCommandItem(menu, plat::kMenuAppend, 3, "Mode \"en ligne\"");
  plat::InsertSeparator(menu, plat::kMenuAppend);
  plat::InsertPopupItem(menu, plat::kMenuAppend, "Orvane", sub);
  plat::InsertCommandItem(sub, plat::kMenuAppend, 12, "R\xe9\x63up\xe9rer");

  EXPECT_TRUE(plat::SetMenuItemChecked(menu, MenuItemRef::ByPosition(0), true));
  EXPECT_TRUE(plat::SetMenuItemGreyed(menu, MenuItemRef::ByCommand(12), true));
  EXPECT_TRUE(plat::SetMenuItemText(menu, MenuItemRef::ByCommand(12), "Pr\xe9\x66\xe9rences"));
  EXPECT_TRUE(plat::SetMenuItemText(menu, MenuItemRef::ByPosition(2), "&Orvane"));
  auto online = plat::GetMenuItem(menu, MenuItemRef::ByCommand(3));
  ASSERT_TRUE(online);
  EXPECT_TRUE(online->checked);
  EXPECT_FALSE(online->greyed);
  auto inSub = plat::GetMenuItem(sub, MenuItemRef::ByPosition(0));
  ASSERT_TRUE(inSub);
  EXPECT_TRUE(inSub->greyed);
  EXPECT_FALSE(inSub->checked);
  EXPECT_EQ(inSub->text, "Pr\xe9\x66\xe9rences");
  EXPECT_EQ(Text(menu, MenuItemRef::ByPosition(2)), "&Orvane");

  EXPECT_TRUE(plat::SetMenuItemChecked(menu, MenuItemRef::ByCommand(3), false));
  EXPECT_FALSE(plat::GetMenuItem(menu, MenuItemRef::ByPosition(0))->checked);
  EXPECT_TRUE(plat::SetMenuItemGreyed(sub, MenuItemRef::ByPosition(0), false));
  EXPECT_FALSE(plat::GetMenuItem(sub, MenuItemRef::ByPosition(0))->greyed);

  // No such item; a separator takes no text.
  EXPECT_FALSE(plat::SetMenuItemChecked(menu, MenuItemRef::ByCommand(99), true));
  // Position 3 is past the end of a three-item menu.
  EXPECT_FALSE(plat::SetMenuItemGreyed(menu, MenuItemRef::ByPosition(3), true));
  EXPECT_FALSE(plat::SetMenuItemText(menu, MenuItemRef::ByPosition(1), "x"));
  EXPECT_FALSE(plat::SetMenuItemText(0, MenuItemRef::ByPosition(0), "x"));
  plat::DestroyMenu(menu);
}

// Four menus: bar holds kept and dropped, and dropped holds deeper.
TEST_F(MenuTest, DeleteDestroysASubMenuRemoveKeepsIt) {
  MenuHandle bar = plat::CreateMenuBar();
  MenuHandle kept = plat::CreatePopupMenu();
  MenuHandle dropped = plat::CreatePopupMenu();
  MenuHandle deeper = plat::CreatePopupMenu();
  plat::InsertCommandItem(kept, plat::kMenuAppend, 3, "Mode");
  plat::InsertPopupItem(dropped, plat::kMenuAppend, "Deeper", deeper);
  plat::InsertPopupItem(bar, plat::kMenuAppend, "&Orvane", kept);
  plat::InsertPopupItem(bar, plat::kMenuAppend, "Other", dropped);
  plat::InsertCommandItem(deeper, plat::kMenuAppend, 40, "Forty");
  EXPECT_EQ(plat::LiveMenuCount(), 4);

  // The plug-in's own menu is taken out of the host's and put back later.
  EXPECT_TRUE(plat::RemoveMenuItem(bar, MenuItemRef::ByPosition(0)));
  EXPECT_TRUE(plat::IsMenu(kept));
  EXPECT_EQ(plat::MenuItemCount(bar), 1);
  EXPECT_TRUE(plat::InsertPopupItem(bar, plat::kMenuAppend, "&Orvane", kept));

  // Deleting by command reaches into sub-menus; a pop-up item goes with its
  // whole tree.
  EXPECT_TRUE(plat::DeleteMenuItem(bar, MenuItemRef::ByCommand(40)));
  EXPECT_EQ(plat::MenuItemCount(deeper), 0);
  EXPECT_FALSE(plat::DeleteMenuItem(bar, MenuItemRef::ByCommand(40)));
  // Position 0 is now "Other", since kept was appended; deleting it destroys dropped and deeper,
  // leaving bar and kept.
  EXPECT_TRUE(plat::DeleteMenuItem(bar, MenuItemRef::ByPosition(0)));
  EXPECT_FALSE(plat::IsMenu(dropped));
  EXPECT_FALSE(plat::IsMenu(deeper));
  EXPECT_EQ(plat::LiveMenuCount(), 2);

  // A held sub-menu destroyed on its own takes its item along.
  EXPECT_TRUE(plat::DestroyMenu(kept));
  // Destroying kept removed its item from bar.
  EXPECT_EQ(plat::MenuItemCount(bar), 0);
  plat::DestroyMenu(bar);
}

// top holds mid, which holds low.
TEST_F(MenuTest, InsertRefusesSubMenusThatWouldBeSharedOrCircular) {
  MenuHandle top = plat::CreatePopupMenu();
  MenuHandle mid = plat::CreatePopupMenu();
  MenuHandle low = plat::CreatePopupMenu();
  MenuHandle bar = plat::CreateMenuBar();
  ASSERT_TRUE(plat::InsertPopupItem(top, plat::kMenuAppend, "mid", mid));
  ASSERT_TRUE(plat::InsertPopupItem(mid, plat::kMenuAppend, "low", low));

  // Refusals in turn: a menu inside itself, top under low (a cycle), mid already held by top, a
  // menu bar as a sub-menu, and handles that name no menu; none of them adds an item.
  EXPECT_FALSE(plat::InsertPopupItem(low, plat::kMenuAppend, "itself", low));
  EXPECT_FALSE(plat::InsertPopupItem(low, plat::kMenuAppend, "cycle", top));
  EXPECT_FALSE(plat::InsertPopupItem(bar, plat::kMenuAppend, "held twice", mid));
  EXPECT_FALSE(plat::InsertPopupItem(top, plat::kMenuAppend, "a bar", bar));
  EXPECT_FALSE(plat::InsertPopupItem(top, plat::kMenuAppend, "missing", 0x7FFFFFF));
  EXPECT_FALSE(plat::InsertCommandItem(0x7FFFFFF, plat::kMenuAppend, 1, "no menu"));
  EXPECT_EQ(plat::MenuItemCount(top), 1);
  EXPECT_EQ(plat::MenuItemCount(low), 0);

  plat::DestroyMenu(top);
  plat::DestroyMenu(bar);
}

// A menu bar may belong only to a top-level window, and a menu that another menu holds cannot be
// one.
TEST_F(MenuTest, MenuBarOfAWindowRedrawnAndDestroyedWithIt) {
  Owner main;
  const WindowHandle child = plat::CreateWindow("Static", main.handle, {});
  MenuHandle bar = plat::CreateMenuBar();
  MenuHandle file = plat::CreatePopupMenu();
  plat::InsertPopupItem(bar, plat::kMenuAppend, "&Fichier", file);

  EXPECT_EQ(plat::GetWindowMenu(main.handle), 0u);
  EXPECT_TRUE(plat::SetWindowMenu(main.handle, bar));
  EXPECT_EQ(plat::GetWindowMenu(main.handle), bar);
  EXPECT_FALSE(plat::SetWindowMenu(child, bar));
  EXPECT_FALSE(plat::SetWindowMenu(main.handle, file));  // held by the bar
  EXPECT_FALSE(plat::SetWindowMenu(0x7FFFFFF, bar));

  // DrawMenuBar adds one to the window's redraw count; it fails on a window without a menu bar,
  // and the count stays 0.
  EXPECT_EQ(plat::MenuBarRedrawCount(main.handle), 0);
  EXPECT_TRUE(plat::DrawMenuBar(main.handle));
  EXPECT_TRUE(plat::DrawMenuBar(main.handle));
  EXPECT_EQ(plat::MenuBarRedrawCount(main.handle), 2);
  EXPECT_FALSE(plat::DrawMenuBar(child));
  EXPECT_EQ(plat::MenuBarRedrawCount(child), 0);

  // Replacing the bar leaves the old one alive; destroying the window
  // destroys the bar it has and forgets its count.
  MenuHandle second = plat::CreateMenuBar();
  EXPECT_TRUE(plat::SetWindowMenu(main.handle, second));
  EXPECT_TRUE(plat::IsMenu(bar));
  plat::DestroyWindow(main.handle);
  EXPECT_FALSE(plat::IsMenu(second));
  EXPECT_EQ(plat::GetWindowMenu(main.handle), 0u);
  EXPECT_EQ(plat::MenuBarRedrawCount(main.handle), 0);

  // A destroyed menu bar is no window's menu bar any more.
  Owner other;
  plat::SetWindowMenu(other.handle, bar);
  plat::DestroyMenu(bar);
  EXPECT_EQ(plat::GetWindowMenu(other.handle), 0u);
}

// A window created on a thread goes when that thread ends, and its menu bar goes with it.
TEST_F(MenuTest, MenuBarOfAWindowOfAnEndedThreadGoesWithIt) {
  MenuHandle bar = 0;
  plat::Thread([&] {
    const WindowHandle window = plat::CreateWindow("TLeft", 0, {});
    bar = plat::CreateMenuBar();
    plat::SetWindowMenu(window, bar);
  }).Join();
  EXPECT_FALSE(plat::IsMenu(bar));
}

TEST_F(MenuTest, OpeningNoticeReachesTheOwnerAndTheCallWndProcHook) {
  Owner anchor;
  MenuHandle menu = plat::CreatePopupMenu();
  std::vector<plat::Message> hooked;
  // The hook watches only this thread, which must therefore be the thread that delivers the
  // notice.
  const plat::HookHandle hook = plat::InstallHook(
      plat::HookType::kCallWndProc, plat::CurrentThreadId(), [&](int code, plat::Message& m) {
        if (code >= 0 && m.msg == plat::kWmInitMenuPopup) hooked.push_back(m);
      });

  // From another thread, as a host thread might: delivered when the owner
  // thread pumps, on that thread.
  bool notified = false;
  // The notice is delivered only when this thread pumps, so pumping happens here, up to 50 rounds
  // of 100 ms, before Join.
  plat::Thread opener([&] { notified = plat::NotifyMenuOpening(anchor.handle, menu, 2); });
  for (int round = 0; round < 50 && anchor.calls.empty(); ++round) {
    plat::MsgWaitForEvents({}, 100);
    plat::ProcessMessages();
  }
  opener.Join();
  EXPECT_TRUE(notified);
  ASSERT_EQ(anchor.calls.size(), 1u);
  EXPECT_EQ(anchor.calls[0].msg, plat::kWmInitMenuPopup);
  EXPECT_EQ(anchor.calls[0].wParam, menu);
  EXPECT_EQ(anchor.calls[0].lParam, 2);
  ASSERT_EQ(hooked.size(), 1u);
  EXPECT_EQ(hooked[0].window, anchor.handle);
  EXPECT_EQ(hooked[0].wParam, menu);

  // An unknown menu or window makes the notice fail, and the hook sees nothing.
  EXPECT_FALSE(plat::NotifyMenuOpening(anchor.handle, 0x7FFFFFF, 0));
  EXPECT_FALSE(plat::NotifyMenuOpening(0x7FFFFFF, menu, 0));
  EXPECT_EQ(hooked.size(), 1u);
  plat::RemoveHook(hook);
  plat::DestroyMenu(menu);
}

// The newsgroup pop-up: items with identifiers from 0, one checked.
MenuHandle GroupPopup() {
  MenuHandle menu = plat::CreatePopupMenu();
  plat::InsertCommandItem(menu, plat::kMenuAppend, 0, "Newsgroups:");
  plat::InsertCommandItem(menu, plat::kMenuAppend, 1, "  fr.comp.test");
  plat::InsertCommandItem(menu, plat::kMenuAppend, 2, "  fr.misc");
  plat::SetMenuItemChecked(menu, MenuItemRef::ByPosition(1), true);
  return menu;
}

// TrackPopupMenuForCommand returns the chosen command and posts nothing; TrackPopupMenu sends the
// opening notice at once, then posts kWmCommand with the command in wParam.
TEST_F(MenuTest, TrackingReturnsOrPostsTheChoiceAndRecordsTheMenu) {
  Owner owner;
  MenuHandle menu = GroupPopup();
  plat::SetPopupMenuChooser(plat::ChooseMenuCommand(2));

  EXPECT_EQ(plat::TrackPopupMenuForCommand(menu, owner.handle, 30, 40), 2u);
  plat::Message message;
  EXPECT_FALSE(plat::PeekMessage(message));  // nothing posted in this mode

  // Item 0 is a real choice when the command is posted.
  plat::SetPopupMenuChooser(plat::ChooseMenuCommand(0));
  owner.calls.clear();
  EXPECT_TRUE(plat::TrackPopupMenu(menu, owner.handle, 5, 6));
  ASSERT_EQ(owner.calls.size(), 1u);  // the opening notice, sent
  EXPECT_EQ(owner.calls[0].msg, plat::kWmInitMenuPopup);
  EXPECT_EQ(owner.calls[0].lParam, 0);
  ASSERT_TRUE(plat::PeekMessage(message));
  EXPECT_EQ(message.window, owner.handle);
  EXPECT_EQ(message.msg, plat::kWmCommand);
  EXPECT_EQ(message.wParam, 0u);
  EXPECT_EQ(message.lParam, 0);

  // Each tracked call is recorded in order with its menu, owner, position, mode, choice and a copy
  // of the items, check states included.
  const auto tracked = plat::TrackedPopupMenus();
  ASSERT_EQ(tracked.size(), 2u);
  EXPECT_EQ(tracked[0].menu, menu);
  EXPECT_EQ(tracked[0].owner, owner.handle);
  EXPECT_EQ(tracked[0].x, 30);
  EXPECT_EQ(tracked[0].y, 40);
  EXPECT_TRUE(tracked[0].returnsCommand);
  EXPECT_EQ(tracked[0].chosen, 2u);
  ASSERT_EQ(tracked[0].items.size(), 3u);
  EXPECT_EQ(tracked[0].items[1].info.text, "  fr.comp.test");
  EXPECT_TRUE(tracked[0].items[1].info.checked);
  EXPECT_FALSE(tracked[1].returnsCommand);
  EXPECT_EQ(tracked[1].chosen, 0u);

  // Without a chooser nothing is chosen or posted.
  plat::SetPopupMenuChooser({});
  EXPECT_EQ(plat::TrackPopupMenuForCommand(menu, owner.handle, 0, 0), 0u);
  EXPECT_TRUE(plat::TrackPopupMenu(menu, owner.handle, 0, 0));
  plat::ProcessMessages();
  EXPECT_FALSE(plat::TrackedPopupMenus().back().chosen);
  EXPECT_EQ(owner.calls.back().msg, plat::kWmInitMenuPopup);

  // Calls with an unknown menu or owner fail and are not recorded, so the record keeps the four
  // calls above.
  EXPECT_FALSE(plat::TrackPopupMenu(0x7FFFFFF, owner.handle, 0, 0));
  EXPECT_FALSE(plat::TrackPopupMenu(menu, 0x7FFFFFF, 0, 0));
  EXPECT_EQ(plat::TrackedPopupMenus().size(), 4u);
  plat::DestroyMenu(menu);
}

TEST_F(MenuTest, ChoicesAUserCouldNotMakeCountAsNone) {
  Owner owner;
  MenuHandle menu = plat::CreatePopupMenu();
  MenuHandle sub = plat::CreatePopupMenu();
  MenuHandle closed = plat::CreatePopupMenu();
  plat::InsertCommandItem(menu, plat::kMenuAppend, 1, "Normal");
  plat::InsertCommandItem(menu, plat::kMenuAppend, 2, "Gris\xe9");
  plat::InsertSeparator(menu, plat::kMenuAppend);
  plat::InsertPopupItem(menu, plat::kMenuAppend, "&Orvane", sub);
  plat::InsertCommandItem(sub, plat::kMenuAppend, 3, "&Aide de Orvane");
  plat::InsertCommandItem(sub, plat::kMenuAppend, 5, "A && B");
  plat::InsertPopupItem(menu, plat::kMenuAppend, "Ferm\xe9", closed);
  plat::InsertCommandItem(closed, plat::kMenuAppend, 4, "Inside");
  plat::SetMenuItemGreyed(menu, MenuItemRef::ByCommand(2), true);
  // Position 4 is the pop-up item over closed, so command 4 inside it cannot be chosen.
  plat::SetMenuItemGreyed(menu, MenuItemRef::ByPosition(4), true);

  struct Case {
    const char* what;
    plat::PopupMenuChooser chooser;
    plat::MenuCommandId expected;
  };
  // A choice counts only if it names a command item reachable through enabled items; matching by
  // text works with or without '&' markers, and a doubled "&&" matches a single '&'.
  const Case cases[] = {
      {"by id", plat::ChooseMenuCommand(1), 1},
      {"greyed item", plat::ChooseMenuCommand(2), 0},
      {"not in the menu", plat::ChooseMenuCommand(77), 0},
      {"in a greyed sub-menu", plat::ChooseMenuCommand(4), 0},
      {"by text in a sub-menu, markers kept", plat::ChooseMenuText("&Aide de Orvane"), 3},
      {"by text without markers", plat::ChooseMenuText("Aide de Orvane"), 3},
      {"doubled marker", plat::ChooseMenuText("A & B"), 5},
      {"pop-up item text", plat::ChooseMenuText("&Orvane"), 0},
      {"no such text", plat::ChooseMenuText("Nothing"), 0},
      {"chooser declines", [](const plat::TrackedPopupMenu&) { return std::nullopt; }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plat::SetPopupMenuChooser(c.chooser);
    EXPECT_EQ(plat::TrackPopupMenuForCommand(menu, owner.handle, 0, 0), c.expected);
  }
  plat::DestroyMenu(menu);
}

// The chooser runs after the opening notice, so it sees the item that the owner's procedure
// appends using the menu handle from wParam, and the record holds that item too.
TEST_F(MenuTest, TheOwnerMayFillTheMenuWhenItOpens) {
  MenuHandle menu = plat::CreatePopupMenu();
  const WindowHandle owner = plat::CreateWindow(
      "TFiller", 0,
      [](WindowHandle, std::uint32_t m, plat::WParam w, plat::LParam) -> plat::LResult {
        if (m == plat::kWmInitMenuPopup) {
          plat::InsertCommandItem(static_cast<MenuHandle>(w), plat::kMenuAppend, 9, "Late");
        }
        return 0;
      });
  plat::SetPopupMenuChooser(plat::ChooseMenuText("Late"));
  EXPECT_EQ(plat::TrackPopupMenuForCommand(menu, owner, 0, 0), 9u);
  ASSERT_EQ(plat::TrackedPopupMenus().size(), 1u);
  EXPECT_EQ(plat::TrackedPopupMenus()[0].items.size(), 1u);
  plat::DestroyWindow(owner);
  plat::DestroyMenu(menu);
}

// Each thread inserts at position 0 and checks whatever item stands there; the total of 600 shows
// no insert was lost.
TEST_F(MenuTest, OneMenuChangedFromSeveralThreads) {
  MenuHandle menu = plat::CreatePopupMenu();
  constexpr int kPerThread = 300;
  auto fill = [menu](plat::MenuCommandId base) {
    for (int i = 0; i < kPerThread; ++i) {
      plat::InsertCommandItem(menu, 0, base + i, "x");
      plat::SetMenuItemChecked(menu, MenuItemRef::ByPosition(0), true);
    }
  };
  {
    plat::Thread a([&] { fill(1000); });
    plat::Thread b([&] { fill(2000); });
  }
  EXPECT_EQ(plat::MenuItemCount(menu), 2 * kPerThread);
  // The last command of the first thread and the first command of the second are both present.
  EXPECT_TRUE(plat::FindMenuCommand(menu, 1000 + kPerThread - 1));
  EXPECT_TRUE(plat::FindMenuCommand(menu, 2000));
  plat::DestroyMenu(menu);
}

}  // namespace
