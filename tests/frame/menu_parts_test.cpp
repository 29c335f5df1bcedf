// The menu commands' parts on their own, linked into the test program (which
// also plays the host, see fake_host.h): the plug-in menu's two places, and
// the host-dialog steps in dialogs made here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/menu.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "plugin/frame/VelmoAPI.h"
#include "plugin/frame/host_dialog_step.h"
#include "plugin/frame/menu_commands.h"
#include "plugin/frame/orvaneglobal.h"
#include "plugin/frame/velmo_api_binding.h"
#include "plugin/strings/orvanestrings.h"
#include "plugin/strings/unique_message.h"
#include "tests/frame/fake_host.h"

namespace orvane {
namespace {

constexpr std::uint32_t kBmClick = 0x00F5;

plat::MenuHandle SubMenu(plat::MenuHandle menu, int position) {
  const auto item = plat::GetMenuItem(menu, plat::MenuItemRef::ByPosition(position));
  return item ? item->subMenu : 0;
}

// Where "&Orvane" is: "top N" for a top-level menu at N, "in N" for a
// sub-menu of the top-level menu at N; one entry per copy.
std::vector<std::string> PluginMenuPlaces(plat::MenuHandle bar) {
  std::vector<std::string> places;
  for (int i = 0; i < plat::MenuItemCount(bar); ++i) {
    const auto item = plat::GetMenuItem(bar, plat::MenuItemRef::ByPosition(i));
    if (item->text == "&Orvane") places.push_back("top " + std::to_string(i));
    const plat::MenuHandle sub = item->subMenu;
    for (int j = 0; sub != 0 && j < plat::MenuItemCount(sub); ++j) {
      if (plat::GetMenuItem(sub, plat::MenuItemRef::ByPosition(j))->text == "&Orvane") {
        places.push_back("in " + std::to_string(i));
      }
    }
  }
  return places;
}

// Changing [News] "MainMenu" and building again moves the plug-in menu
// between its two places without leaving a copy behind.
TEST(PluginMenuTest, RebuildingMovesTheMenuAndKeepsOneCopy) {
  ASSERT_TRUE(BindHostApi());
  FakeHost() = FakeHostState{};
  FakeHost().mainWindow = plat::CreateWindow("Velmo2MainFrame", 0, {});
  THostWindows windows;
  windows.main = FakeHost().mainWindow;
  SetHostWindows(windows);
  const plat::MenuHandle bar = plat::CreateMenuBar();
  for (int m = 0; m < 6; ++m) {
    const plat::MenuHandle sub = plat::CreatePopupMenu();
    plat::InsertCommandItem(sub, plat::kMenuAppend, 0x8100 + m, "Item");
    plat::InsertPopupItem(bar, plat::kMenuAppend, "Menu " + std::to_string(m), sub);
  }
  plat::SetWindowMenu(FakeHost().mainWindow, bar);
  FillHostMenu(FakeHost().mainWindow, bar, kMenuTypeMain);  // no main object: not built
  EXPECT_TRUE(PluginMenuPlaces(bar).empty());

  const int menus = plat::LiveMenuCount();
  struct Step {
    bool ownTopLevel;
    std::vector<std::string> places;
  };
  const Step steps[] = {
      {false, {"in 4"}}, {true, {"top 4"}}, {true, {"top 4"}}, {false, {"in 4"}}, {false, {"in 4"}},
  };
  for (const Step& step : steps) {
    BuildPluginMenu(step.ownTopLevel);
    EXPECT_EQ(PluginMenuPlaces(bar), step.places);
    EXPECT_EQ(plat::LiveMenuCount(), menus + 1);  // one plug-in menu, kept and refilled
    EXPECT_EQ(plat::MenuItemCount(bar), step.ownTopLevel ? 7 : 6);
  }
  const int online = RegisteredCommandId(TMenuCommand::kOnlineMode);
  ASSERT_NE(online, 0);
  EXPECT_TRUE(plat::FindMenuCommand(SubMenu(bar, 4), static_cast<plat::MenuCommandId>(online)));

  ReleasePluginMenus();
  EXPECT_TRUE(PluginMenuPlaces(bar).empty());
  EXPECT_EQ(plat::LiveMenuCount(), menus);
  plat::DestroyWindow(FakeHost().mainWindow);
  SetHostWindows({});
  SetHostDialogStepCommand(0);
}

// A dialog of the host made here: a "#32770" window with buttons that record
// being pressed.
struct TestDialog {
  plat::WindowHandle window = 0;
  std::vector<plat::WindowHandle> buttons;
  std::vector<int> pressed;

  explicit TestDialog(int buttonCount) {
    window = plat::CreateWindow("#32770", 0, {});
    plat::CreateWindow("Static", window, {});  // not a button
    for (int i = 0; i < buttonCount; ++i) {
      buttons.push_back(plat::CreateWindow(
          "Button", window,
          [this, i](plat::WindowHandle, std::uint32_t msg, plat::WParam, plat::LParam) {
            if (msg == kBmClick) pressed.push_back(i);
            return plat::LResult{0};
          }));
    }
    plat::SetForegroundWindow(window);
  }
  ~TestDialog() { plat::DestroyWindow(window); }
  std::vector<bool> Enabled() const {
    std::vector<bool> enabled;
    for (plat::WindowHandle button : buttons) enabled.push_back(plat::IsWindowEnabled(button));
    return enabled;
  }
};

TEST(HostDialogStepTest, EachStateActsOnTheForegroundDialogAndEndsIdle) {
  struct Case {
    const char* name;
    int state;
    int buttons;
    std::vector<int> pressed;
    std::vector<bool> enabled;
    bool warned;
  };
  const Case cases[] = {
      {"idle", kHostDialogIdle, 2, {}, {true, true}, false},
      {"filter manager", kHostDialogCloseFilterManager, 2, {0}, {true, true}, false},
      {"compaction", kHostDialogCompactNewsFolder, 5, {}, {true, false, true, true, true}, true},
      {"compaction, 4 buttons",
       kHostDialogCompactNewsFolder,
       4,
       {},
       {true, false, true, true},
       true},
      {"compaction, 3 buttons", kHostDialogCompactNewsFolder, 3, {}, {true, true, true}, true},
      // Account creation's steps: not available yet; back to idle.
      {"new mailbox", kHostDialogFillNewMailbox, 2, {}, {true, true}, false},
      {"mailbox setup", kHostDialogFillMailboxSetup, 7, {}, std::vector<bool>(7, true), false},
      {"setup again", kHostDialogConfirmSetup, 7, {}, std::vector<bool>(7, true), false},
      {"unknown", 9, 2, {}, {true, true}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plat::ClearShownMessageBoxes();
    TestDialog dialog(c.buttons);
    SetHostDialogState(c.state);
    HostDialogStep();
    EXPECT_EQ(HostDialogState(), kHostDialogIdle);
    EXPECT_EQ(dialog.pressed, c.pressed);
    EXPECT_EQ(dialog.Enabled(), c.enabled);
    const auto boxes = plat::ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), c.warned ? 1u : 0u);
    if (c.warned) {
      EXPECT_EQ(boxes[0].owner, dialog.window);
      EXPECT_EQ(boxes[0].text, LoadStr(kMsgCannotCompact));
      EXPECT_EQ(boxes[0].caption, LoadStr(kCaptionInformation));
      EXPECT_EQ(boxes[0].flags, plat::kMbOk | plat::kMbIconInformation);
    }
  }
  plat::ClearShownMessageBoxes();
}

}  // namespace
}  // namespace orvane
