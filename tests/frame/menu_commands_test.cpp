// The plug-in's menu commands, driven through the library as the host drives
// them: VMC_OnMenuInit with the host's menus, the registered command and
// availability callbacks, and the host-dialog steps that the hooks start.
#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/menu.h"
#include "platform/shell.h"
#include "platform/ui_driver.h"
#include "plugin/dialogs/group_book.h"
#include "plugin/strings/orvanestrings.h"
#include "tests/frame/plugin_fixture.h"

namespace frame_test {
namespace {

using plat::MenuHandle;
using plat::MenuItemKind;
using plat::MenuItemRef;

constexpr int kMenuTypeMain = 0;
constexpr int kMenuTypeMessageList = 1;
constexpr int kMenuTypeFolderTree = 2;
constexpr int kMenuTypeComposer = 10;
constexpr plat::MenuCommandId kAnchorItem = 0x80A7;

// Captions of the commands in registration order, and which ones have an
// availability callback.
struct ExpectedCommand {
  const char* caption;
  int menuType;
  bool hasState;
};
const ExpectedCommand kExpectedCommands[] = {
    {"Subscribe Newsgroups", 0, true},     {"CancelV2Window(hidden)", 0, false},
    {"Change Online Mode", 0, true},       {"Create New News Account", 0, false},
    {"Orvane Preferences", 0, false},      {"Post New Article", 0, true},
    {"Cancel this article", 0, false},     {"Download 100 more articles", 0, true},
    {"Download all articles", 0, true},    {"Cancel more download", 0, true},
    {"Re-download all articles", 0, true}, {"Download Selected Body", 0, true},
    {"Download All Body", 0, true},        {"Orvane Help", 0, false},
    {"Set Newsgroups", 10, true},          {"Orvane Help", 10, false},
};

// A menu item as the tests compare it: "-" for a separator, ">text" for a
// pop-up item, "id text" for a command.
std::vector<std::string> Items(MenuHandle menu) {
  std::vector<std::string> items;
  for (int i = 0; i < plat::MenuItemCount(menu); ++i) {
    const auto item = plat::GetMenuItem(menu, MenuItemRef::ByPosition(i));
    if (item->kind == MenuItemKind::kSeparator) {
      items.push_back("-");
    } else if (item->kind == MenuItemKind::kPopup) {
      items.push_back(">" + item->text);
    } else {
      items.push_back(std::to_string(item->id) + " " + item->text);
    }
  }
  return items;
}

MenuHandle SubMenu(MenuHandle menu, int position) {
  const auto item = plat::GetMenuItem(menu, MenuItemRef::ByPosition(position));
  return item ? item->subMenu : 0;
}

// A menu of `count` pop-ups, each with four commands (0x8100 + 16 * menu + i).
MenuHandle MakeMenuBar(int count) {
  const MenuHandle bar = plat::CreateMenuBar();
  for (int m = 0; m < count; ++m) {
    const MenuHandle sub = plat::CreatePopupMenu();
    for (int i = 0; i < 4; ++i) {
      plat::InsertCommandItem(sub, plat::kMenuAppend, 0x8100 + 16 * m + i,
                              "Item " + std::to_string(m) + "." + std::to_string(i));
    }
    plat::InsertPopupItem(bar, plat::kMenuAppend, "Menu " + std::to_string(m), sub);
  }
  return bar;
}

class MenuCommandsTest : public PluginFixture {
 protected:
  void SetUp() override {
    PluginFixture::SetUp();
    const auto data = dir_ / "data";
    // Gateway port 0: no listener; the news mailbox names that port.
    settings_ = "[News]\r\nPOP3=0\r\nVersion=20000\r\n";
    WriteFile(data / "news.mb" / "Mailbox.ini",
              "[Account]\r\nMailServer=localhost\r\nPOP3Port=0\r\nUserID=news.example.org\r\n"
              "MailAddress=me@example.org\r\n");
    WriteFile(data / "news.mb" / "orvane.test.a" / "news.ini",
              "[General]\r\nServer=news.example.org\r\nPort=119\r\nNewsgroup=orvane.test.a\r\n");
    WriteFile(data / "mail.mb" / "Mailbox.ini",
              "[Account]\r\nMailServer=pop.example.org\r\nMailAddress=me@example.org\r\n");
    std::filesystem::create_directories(data / "mail.mb" / "Inbox");
    InNewsFolder();
    bar_ = MakeMenuBar(6);
    plat::SetWindowMenu(FakeHost().mainWindow, bar_);
    plat::ClearHelpRequests();
  }
  void TearDown() override {
    PluginFixture::TearDown();
    plat::ClearHelpRequests();
  }

  void StartWith(const std::string& extraSettings) {
    WriteFile(SettingsFile(), settings_ + extraSettings);
    Start();
  }
  void MenuInit(MenuHandle menu, int type, plat::WindowHandle window = 0) {
    if (!library_.IsLoaded()) Load();
    ASSERT_EQ(Export<VMC_OnMenuInit_t>("VMC_OnMenuInit")(window ? window : FakeHost().mainWindow,
                                                         menu, type),
              0);
  }

  void InNewsFolder() {
    FakeHost().currentMailbox = "news.mb/";
    FakeHost().currentFolder = "news.mb/orvane.test.a/";
  }
  void InMailFolder() {
    FakeHost().currentMailbox = "mail.mb/";
    FakeHost().currentFolder = "mail.mb/Inbox/";
  }

  const FakeHostCommand& Command(int number) {  // 1-based, as registered
    const ExpectedCommand& expected = kExpectedCommands[number - 1];
    const FakeHostCommand* command = FakeHostCommandOf(expected.caption, expected.menuType);
    EXPECT_NE(command, nullptr) << expected.caption;
    static const FakeHostCommand none;
    return command ? *command : none;
  }
  std::string Id(int number) { return std::to_string(Command(number).id); }
  int State(int number, plat::WindowHandle window = 0) {
    const FakeHostCommand& command = Command(number);
    if (!command.state) return -1;
    return command.state(window ? window : FakeHost().mainWindow, command.id);
  }
  void Run(int number, plat::WindowHandle window = 0) {
    const FakeHostCommand& command = Command(number);
    ASSERT_NE(command.proc, nullptr);
    command.proc(window ? window : FakeHost().mainWindow, command.id);
  }

  // The plug-in menu as the host main menu holds it: [position] of the item
  // "&Orvane" in `menu`, -1 when there is none.
  static int PluginMenuAt(MenuHandle menu) {
    const std::vector<std::string> items = Items(menu);
    const auto found = std::find(items.begin(), items.end(), ">&Orvane");
    return found == items.end() ? -1 : static_cast<int>(found - items.begin());
  }
  // Every "&Orvane" in the bar and its menus.
  int PluginMenuCount() {
    int count = PluginMenuAt(bar_) >= 0 ? 1 : 0;
    for (int i = 0; i < plat::MenuItemCount(bar_); ++i) {
      if (const MenuHandle sub = SubMenu(bar_, i)) count += PluginMenuAt(sub) >= 0 ? 1 : 0;
    }
    return count;
  }
  std::vector<std::string> ExpectedPluginMenu() {
    return {Id(3) + " " + LoadStr(kMenuOnlineMode),
            Id(1) + " " + LoadStr(kMenuSubscribe),
            "-",
            Id(4) + " " + LoadStr(kMenuCreateAccount),
            "-",
            Id(5) + " " + LoadStr(kMenuPreferences)};
  }

  // Closes the group book once it shows, from another thread as a user
  // would; `dump` receives what it showed.
  static std::thread CloseGroupBookWhenShown(plat::ui::WindowDump& dump) {
    return std::thread([&dump] {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      bool dumped = false;
      while (std::chrono::steady_clock::now() < deadline) {
        const plat::WindowHandle book = plat::ui::ActiveDialog();
        if (book != 0 && plat::GetWindowText(book) == "Livre des groupes") {
          if (!dumped) dump = plat::ui::Dump(book);
          dumped = true;
          // Clicked again until it takes: the window may still be settling.
          plat::ui::Click(book, orvane::dialogs::kBtnCloseId);
        } else if (dumped) {
          return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
    });
  }

  std::vector<plat::ShownMessageBox> NotAvailableBoxes() {
    std::vector<plat::ShownMessageBox> boxes;
    for (const auto& box : plat::ShownMessageBoxes()) {
      if (box.text == LoadStr(kMsgNotAvailableYet)) boxes.push_back(box);
    }
    return boxes;
  }

  std::string settings_;
  MenuHandle bar_ = 0;
};

TEST_F(MenuCommandsTest, MainMenuBuiltWhenStartAndMainMenuAreBothKnownInEitherOrder) {
  for (bool menuFirst : {true, false}) {
    SCOPED_TRACE(menuFirst ? "main menu first" : "start first");
    if (menuFirst) {
      MenuInit(bar_, kMenuTypeMain);
      EXPECT_EQ(PluginMenuCount(), 0);  // not started yet
      StartWith("");
    } else {
      StartWith("");
      EXPECT_EQ(PluginMenuCount(), 0);  // no commands yet
      MenuInit(bar_, kMenuTypeMain);
    }
    // Commands 1-14, in order, with availability for 1, 3, 6 and 8-13.
    ASSERT_EQ(FakeHost().commands.size(), 14u);
    for (int n = 1; n <= 14; ++n) {
      const FakeHostCommand& command = FakeHost().commands[static_cast<std::size_t>(n - 1)];
      EXPECT_EQ(command.caption, kExpectedCommands[n - 1].caption) << n;
      EXPECT_EQ(command.menuType, kMenuTypeMain) << n;
      EXPECT_EQ(command.state != nullptr, kExpectedCommands[n - 1].hasState) << n;
    }
    // The help item: sixth menu, (count - 3) = position 1.
    EXPECT_EQ(Items(SubMenu(bar_, 5))[1], Id(14) + " " + LoadStr(kMenuHelp));
    // The plug-in menu: last in the fifth menu.
    const MenuHandle fifth = SubMenu(bar_, 4);
    ASSERT_EQ(PluginMenuAt(fifth), 4);
    EXPECT_EQ(Items(SubMenu(fifth, 4)), ExpectedPluginMenu());
    EXPECT_EQ(PluginMenuCount(), 1);
    EXPECT_GE(plat::MenuBarRedrawCount(FakeHost().mainWindow), 1);

    // The host builds its main menu again: nothing twice.
    MenuInit(bar_, kMenuTypeMain);
    EXPECT_EQ(FakeHost().commands.size(), 14u);
    EXPECT_EQ(plat::MenuItemCount(SubMenu(bar_, 5)), 5);
    EXPECT_EQ(PluginMenuCount(), 1);

    // Shutdown takes the plug-in menu out and destroys it.
    const int menus = plat::LiveMenuCount();
    Stop();
    EXPECT_EQ(PluginMenuCount(), 0);
    EXPECT_EQ(plat::LiveMenuCount(), menus - 1);
    library_.Unload();
    FakeHost().commands.clear();
    plat::DestroyMenu(bar_);
    bar_ = MakeMenuBar(6);
    plat::SetWindowMenu(FakeHost().mainWindow, bar_);
  }
}

TEST_F(MenuCommandsTest, MainMenuSettingGivesATopLevelMenuAndAnOldCopyGoes) {
  StartWith("MainMenu=1\r\n");
  MenuInit(bar_, kMenuTypeMain);
  ASSERT_EQ(plat::MenuItemCount(bar_), 7);
  EXPECT_EQ(PluginMenuAt(bar_), 4);
  EXPECT_EQ(Items(SubMenu(bar_, 4)), ExpectedPluginMenu());
  EXPECT_EQ(PluginMenuCount(), 1);
  EXPECT_EQ(Items(SubMenu(bar_, 6))[1], Id(14) + " " + LoadStr(kMenuHelp));  // help moved along

  // A copy left by an earlier instance of the plug-in (a menu that begins
  // with the online command) goes when the menu is built again.
  const MenuHandle stale = plat::CreatePopupMenu();
  plat::InsertCommandItem(stale, plat::kMenuAppend, Command(3).id, "old");
  plat::InsertPopupItem(SubMenu(bar_, 1), plat::kMenuAppend, "&Orvane", stale);
  Stop();
  Start();
  EXPECT_EQ(PluginMenuCount(), 1);
  EXPECT_EQ(PluginMenuAt(bar_), 4);
  EXPECT_FALSE(plat::IsMenu(stale));
}

// The folder tree's context menu: the sub-menu goes before the host's item
// 0x80A7 and its separator, with a separator of its own.
TEST_F(MenuCommandsTest, FolderTreeMenuNamesTheGroupAndGreysWhatOnlyNewsFoldersOffer) {
  struct Case {
    const char* name;
    bool news;
    const char* newArticle;
    int subscribeState;
    int newsState;
  };
  const Case cases[] = {
      {"news folder", true, "Nouvel article sur orvane.test.a", 0, 0},
      {"mail folder", false, "Nouvel article sur Groupe", 1, 1},
  };
  // A polled group that asks for more: every download-more command applies.
  WriteFile(dir_ / "plugins" / "Orvane_news.example.org119.ini",
            "[news.example.org:119]\r\norvane.test.a=[1-40]/100\r\n");
  StartWith("");
  MenuInit(bar_, kMenuTypeMain);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.news) {
      InNewsFolder();
    } else {
      InMailFolder();
    }
    const MenuHandle context = plat::CreatePopupMenu();
    plat::InsertCommandItem(context, plat::kMenuAppend, 0x8201, "Ouvrir");
    plat::InsertSeparator(context, plat::kMenuAppend);
    plat::InsertCommandItem(context, plat::kMenuAppend, kAnchorItem, "Propriétés");
    MenuInit(context, kMenuTypeFolderTree, FakeHost().folderTree);
    EXPECT_EQ(Items(context),
              (std::vector<std::string>{"33281 Ouvrir", "-", ">Orvane", "-",
                                        std::to_string(kAnchorItem) + " Propriétés"}));
    EXPECT_EQ(
        Items(SubMenu(context, 2)),
        (std::vector<std::string>{
            Id(1) + " " + LoadStr(kMenuSubscribe), Id(6) + " " + c.newArticle, "-",
            Id(13) + " " + LoadStr(kMenuDownloadAllBodies), "-",
            Id(8) + " " + LoadStr(kMenuDownload100More), Id(9) + " " + LoadStr(kMenuDownloadAll),
            Id(10) + " " + LoadStr(kMenuCancelMore), Id(11) + " " + LoadStr(kMenuRedownloadAll)}));
    EXPECT_EQ(State(1), c.subscribeState);
    for (int n : {6, 12, 13, 8, 9, 10, 11}) EXPECT_EQ(State(n), c.newsState) << n;

    // The host shows the same menu again: still one sub-menu and one
    // separator of ours.
    MenuInit(context, kMenuTypeFolderTree, FakeHost().folderTree);
    EXPECT_EQ(plat::MenuItemCount(context), 5);
    plat::DestroyMenu(context);  // the host is done with it, and with our sub-menu
  }
}

TEST_F(MenuCommandsTest, ContextMenuWithoutTheHostItemGetsNoSubMenu) {
  StartWith("");
  MenuInit(bar_, kMenuTypeMain);
  for (int type : {kMenuTypeMessageList, kMenuTypeFolderTree}) {
    const MenuHandle context = plat::CreatePopupMenu();
    plat::InsertCommandItem(context, plat::kMenuAppend, 0x8201, "Ouvrir");
    MenuInit(context, type);
    EXPECT_EQ(Items(context), std::vector<std::string>{"33281 Ouvrir"}) << type;
    plat::DestroyMenu(context);
  }
}

// "Annuler cet article" only for one selected message of a news folder whose
// sender is the user.
TEST_F(MenuCommandsTest, MessageListMenuOffersCancelOnlyForOneOwnArticleInANewsFolder) {
  struct Case {
    const char* name;
    int selected;
    const char* from;
    const char* messageId;
    bool news;
    bool cancel;
  };
  const Case cases[] = {
      {"one own article", 1, "Moi <ME@Example.org>", "<1@x>", true, true},
      {"two selected", 2, "me@example.org", "<1@x>", true, false},
      {"someone else's", 1, "you@example.org", "<1@x>", true, false},
      {"no Message-Id", 1, "me@example.org", "", true, false},
      {"mail folder", 1, "me@example.org", "<1@x>", false, false},
  };
  StartWith("");
  MenuInit(bar_, kMenuTypeMain);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InNewsFolder();
    if (!c.news) FakeHost().currentFolder = "news.mb/";
    FakeHost().selectedMails.assign(static_cast<std::size_t>(c.selected), "news.mb/?1");
    FakeHost().mailHeaders = {{"From", c.from}, {"Message-Id", c.messageId}};
    const MenuHandle context = plat::CreatePopupMenu();
    plat::InsertCommandItem(context, plat::kMenuAppend, kAnchorItem, "Propriétés");
    MenuInit(context, kMenuTypeMessageList, FakeHost().messageList);
    ASSERT_EQ(Items(context), (std::vector<std::string>{
                                  "-", ">Orvane", std::to_string(kAnchorItem) + " Propriétés"}));
    std::vector<std::string> expected = {Id(12) + " " + LoadStr(kMenuDownloadSelectedBodies)};
    if (c.cancel) expected.push_back(Id(7) + " " + LoadStr(kMenuCancelArticle));
    EXPECT_EQ(Items(SubMenu(context, 1)), expected);
    plat::DestroyMenu(context);
  }
}

TEST_F(MenuCommandsTest, OnlineModeIsCheckedExactlyWhileOnline) {
  for (bool startOnline : {false, true}) {
    SCOPED_TRACE(startOnline ? "online" : "offline");
    StartWith(startOnline ? "Online=1\r\n" : "Online=0\r\n");
    MenuInit(bar_, kMenuTypeMain);
    EXPECT_EQ(State(3), startOnline ? 2 : 0);
    Run(3);
    EXPECT_EQ(State(3), startOnline ? 0 : 2);
    Run(3);
    EXPECT_EQ(State(3), startOnline ? 2 : 0);
    Run(3);
    Stop();
    // The mode chosen last is the one saved.
    EXPECT_NE(ReadFile(SettingsFile()).find(startOnline ? "Online=0" : "Online=1"),
              std::string::npos);
    library_.Unload();
    FakeHost().commands.clear();
  }
}

TEST_F(MenuCommandsTest, ComposerItemsAndSetNewsgroupsOnlyForANewsCompose) {
  StartWith("");
  const plat::WindowHandle compose = plat::CreateWindow("VelmoComposer", 0, {});
  const MenuHandle composerBar = MakeMenuBar(5);
  for (int round = 0; round < 2; ++round) MenuInit(composerBar, kMenuTypeComposer, compose);
  ASSERT_EQ(FakeHost().commands.size(), 2u);
  EXPECT_EQ(Items(SubMenu(composerBar, 3)).back(), Id(15) + " " + LoadStr(kMenuSetNewsgroups));
  EXPECT_EQ(Items(SubMenu(composerBar, 3))[4], "-");
  EXPECT_EQ(plat::MenuItemCount(SubMenu(composerBar, 3)), 6);
  EXPECT_EQ(Items(SubMenu(composerBar, 4)).back(), Id(16) + " " + LoadStr(kMenuHelp));
  EXPECT_EQ(plat::MenuItemCount(SubMenu(composerBar, 4)), 6);

  // Without "X-Orvane-Server" the item is greyed, and the command does
  // nothing even when it comes.
  EXPECT_EQ(State(15, compose), 1);
  Run(15, compose);
  EXPECT_TRUE(plat::ShownMessageBoxes().empty());
  FakeHost().composeHeaders[{compose, "X-Orvane-Server"}] = " news.example.org:119 ";
  FakeHost().composeHeaders[{compose, "X-Orvane-To"}] = "orvane.test.a";
  EXPECT_EQ(State(15, compose), 0);
  // The command opens the group book in its selection mode on the compose's
  // server, its newsgroup list filled from "To".
  FakeHost().composeHeaders[{compose, "To"}] = "orvane.test.a, orvane.test.b";
  std::ofstream(dir_ / "plugins" / "news.example.org119.group", std::ios::binary)
      << "orvane.test.a\r\norvane.test.b\r\n";
  plat::ui::WindowDump book;
  std::thread closer = CloseGroupBookWhenShown(book);
  Run(15, compose);
  closer.join();
  EXPECT_TRUE(NotAvailableBoxes().empty());
  const std::string shown = plat::ui::FormatDump(book);
  EXPECT_NE(shown.find("id=416"), std::string::npos) << shown;
  EXPECT_NE(shown.find("item \"orvane.test.b\""), std::string::npos) << shown;

  // Help from the composer: topic 10.
  Run(16, compose);
  const auto help = plat::HelpRequests();
  ASSERT_EQ(help.size(), 1u);
  EXPECT_EQ(help[0].owner, compose);
  EXPECT_EQ(help[0].topic, 10);
  EXPECT_EQ(help[0].helpFile, (dir_ / "plugins" / "OrvaneFr.hlp").string());
  plat::DestroyMenu(composerBar);
  plat::DestroyWindow(compose);
}

TEST_F(MenuCommandsTest, CommandsActOnWhatTheyFind) {
  StartWith("");
  MenuInit(bar_, kMenuTypeMain);
  // The group book opens even for a mailbox without a news server, with
  // nothing to subscribe.
  plat::ui::WindowDump book;
  std::thread closer = CloseGroupBookWhenShown(book);
  Run(1);
  closer.join();
  EXPECT_NE(plat::ui::FormatDump(book).find("Button id=420 \"&S'abonner\" disabled"),
            std::string::npos)
      << plat::ui::FormatDump(book);
  // In a news folder of a group never polled, with no article of one's own
  // current: cancel and download more have nothing to act on; the body
  // commands say that they need online mode.
  plat::ClearShownMessageBoxes();
  for (int n : {7, 8, 9, 10, 11}) Run(n);
  EXPECT_TRUE(plat::ShownMessageBoxes().empty());
  for (int n : {12, 13}) Run(n);
  const auto offline = plat::ShownMessageBoxes();
  ASSERT_EQ(offline.size(), 2u);
  for (const auto& box : offline) {
    EXPECT_EQ(box.text, LoadStr(kMsgPleaseGoOnline));
    EXPECT_EQ(box.caption, "Erreur - Orvane");
    EXPECT_EQ(box.flags, plat::kMbOk | plat::kMbIconExclamation);
  }
  plat::ClearShownMessageBoxes();
  Run(6);
  EXPECT_EQ(FakeHost().hostCommands, (std::vector<std::pair<plat::WindowHandle, std::string>>{
                                         {FakeHost().mainWindow, "Compose"}}));
  Run(14);
  const auto help = plat::HelpRequests();
  ASSERT_EQ(help.size(), 1u);
  EXPECT_EQ(help[0].owner, FakeHost().mainWindow);
  EXPECT_EQ(help[0].topic, plat::kHelpContents);
  EXPECT_TRUE(plat::ShownMessageBoxes().empty());
}

// Deleting a news mailbox in the host: the hook asks for a host-dialog step,
// the host delivers the step command, and the step offers to delete the
// mailbox's news settings, which then go to the recycle bin.
TEST_F(MenuCommandsTest, DeletingANewsMailboxRecyclesItsServerFilesOnYes) {
  const auto plugins = dir_ / "plugins";
  for (bool yes : {true, false}) {
    SCOPED_TRACE(yes ? "yes" : "no");
    std::filesystem::remove_all(plugins / ".trash");
    WriteFile(plugins / "Orvane_news.example.org119.ini", "[news.example.org:119]\r\n");
    WriteFile(plugins / "news.example.org119.group", "orvane.test.a\r\n");
    plat::ClearShownMessageBoxes();
    plat::SetMessageBoxAnswerer(
        [yes](const plat::ShownMessageBox&) { return yes ? plat::kIdYes : plat::kIdNo; });
    StartWith("");
    MenuInit(bar_, kMenuTypeMain);
    plat::PostMessage(FakeHost().mainWindow, plat::kWmCommand, 0x8022, 0);
    DrainMessages();
    const auto boxes = plat::ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, LoadStr(kMsgDeleteNewsMailbox));
    EXPECT_EQ(boxes[0].caption, "Confirmer - Orvane");
    EXPECT_EQ(boxes[0].flags, plat::kMbYesNo | plat::kMbIconQuestion);
    EXPECT_EQ(std::filesystem::exists(plugins / "Orvane_news.example.org119.ini"), !yes);
    EXPECT_EQ(std::filesystem::exists(plugins / "news.example.org119.group"), !yes);
    EXPECT_EQ(std::filesystem::exists(plugins / ".trash" / "Orvane_news.example.org119.ini"), yes);
    EXPECT_EQ(std::filesystem::exists(plugins / ".trash" / "news.example.org119.group"), yes);
    Stop();
    library_.Unload();
    FakeHost().commands.clear();
  }
}

// Compacting a news folder: the step warns, owned by the host's dialog, and
// disables that dialog's second button.
TEST_F(MenuCommandsTest, CompactingANewsFolderWarnsAndDisablesTheDialogsSecondButton) {
  StartWith("");
  MenuInit(bar_, kMenuTypeMain);
  const plat::WindowHandle dialog = plat::CreateWindow("#32770", 0, {});
  std::vector<plat::WindowHandle> buttons;
  for (int i = 0; i < 5; ++i) buttons.push_back(plat::CreateWindow("Button", dialog, {}));
  plat::SetForegroundWindow(dialog);
  plat::PostMessage(FakeHost().mainWindow, plat::kWmCommand, 0x801D, 0);
  DrainMessages();
  const auto boxes = plat::ShownMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].owner, dialog);
  EXPECT_EQ(boxes[0].text, LoadStr(kMsgCannotCompact));
  EXPECT_EQ(boxes[0].caption, "Information - Orvane");
  for (int i = 0; i < 5; ++i) EXPECT_EQ(plat::IsWindowEnabled(buttons[i]), i != 1) << i;
  plat::DestroyWindow(dialog);
}

}  // namespace
}  // namespace frame_test

namespace frame_test {
namespace {

// The window-procedure hook on the recipient pop-up of the message view's
// header bar: for a news article its items go (the newsgroup pop-up takes
// its place); for a mail it stays as the host made it.
TEST_F(MenuCommandsTest, RecipientPopupOfANewsArticleIsEmptied) {
  const plat::WindowHandle header = plat::CreateWindow("#32770", FakeHost().mainWindow, {});
  plat::CreateWindow("Static", header, {});
  plat::CreateWindow("Edit", header, {});
  const plat::WindowHandle anchor = plat::CreateWindow("Static", header, {});
  StartWith("");
  for (bool news : {false, true}) {
    SCOPED_TRACE(news ? "news" : "mail");
    FakeHost().mailHeaders.clear();
    if (news) FakeHost().mailHeaders["X-Orvane-Server"] = "news.example.org:119";
    const MenuHandle recipients = plat::CreatePopupMenu();
    plat::InsertCommandItem(recipients, plat::kMenuAppend, 0x8301, " To: a@example.org");
    plat::InsertCommandItem(recipients, plat::kMenuAppend, 0x8302, "Cc: b@example.org");
    ASSERT_TRUE(plat::NotifyMenuOpening(anchor, recipients, 0));
    EXPECT_EQ(plat::MenuItemCount(recipients), news ? 0 : 2);
    DrainMessages();
    plat::DestroyMenu(recipients);
  }
}

}  // namespace
}  // namespace frame_test
