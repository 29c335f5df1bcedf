// The host's menus, host commands and dialog commands, driven through the
// host program's command interface: without a plug-in, and with the real one.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/standin/child_process.h"
#include "tests/standin/temp_dir.h"

namespace standin {
namespace {

namespace fs = std::filesystem;

const std::string kBin = STANDIN_BIN_DIR;
const std::string kHost = kBin + "/velmo-standin";

class StandinMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kHost)) GTEST_SKIP() << "velmo-standin is not built";
    dir_.Write("data/news.mb/Mailbox.ini", "[General]\r\nCurrProfile=0\r\n");
  }

  void StartHost(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> argv = {kHost, "--data", (dir_.path() / "data").string()};
    argv.insert(argv.end(), extra.begin(), extra.end());
    ASSERT_TRUE(host_.Start(argv));
    ASSERT_EQ(host_.WaitFor("ready"), "ready");
  }

  // The lines of "menu WHICH", without its end line (checked against them).
  std::vector<std::string> Menu(const std::string& which) {
    host_.Send("menu " + which);
    std::vector<std::string> items;
    std::string line;
    const std::string prefix = "menu " + which + " ";
    while (host_.ReadLine(&line)) {
      if (line.rfind(prefix + "end items=", 0) == 0) {
        EXPECT_EQ(line, prefix + "end items=" + std::to_string(items.size()));
        return items;
      }
      if (line.rfind(prefix, 0) == 0) items.push_back(line.substr(prefix.size()));
    }
    ADD_FAILURE() << "no end of menu " << which;
    return items;
  }

  void Quit() {
    host_.Send("quit");
    EXPECT_EQ(host_.WaitFor("bye"), "bye");
    EXPECT_EQ(host_.Wait(), 0);
  }

  TempDir dir_;
  ChildProcess host_;
};

std::vector<std::string> TopLevel(const std::vector<std::string>& items) {
  std::vector<std::string> top;
  for (const std::string& item : items) {
    if (item.find('/') > item.find(' ')) top.push_back(item);
  }
  return top;
}

TEST_F(StandinMenuTest, MenusHaveTheHostsShape) {
  StartHost();
  const std::vector<std::string> main = TopLevel(Menu("main"));
  ASSERT_EQ(main.size(), 6u);
  EXPECT_EQ(main[4], "5 popup text=&Outils");
  EXPECT_EQ(main[5], "6 popup text=&Aide");
  // Each context menu ends with the host's properties item after a separator.
  for (const std::string which : {"list", "tree"}) {
    const std::vector<std::string> items = Menu(which);
    ASSERT_GE(items.size(), 2u) << which;
    EXPECT_EQ(items[items.size() - 2], std::to_string(items.size() - 1) + " separator");
    EXPECT_EQ(items.back(), std::to_string(items.size()) + " id=0x80A7 text=Propri\xE9t\xE9s");
  }
  host_.Send("menu compose");
  EXPECT_EQ(host_.WaitFor("error"), "error no compose window is open");
  host_.Send("compose 0");
  ASSERT_NE(host_.WaitFor("composeready"), "");
  EXPECT_EQ(TopLevel(Menu("compose")).size(), 5u);
  Quit();
}

// Choosing an item posts WM_COMMAND to the window that owns the menu, as
// "hostcmd" does; what is no item is refused.
TEST_F(StandinMenuTest, ChoosingAndHostCommandsReachTheMainWindow) {
  StartHost();
  // Some host commands open the host's modal dialog (compaction, the
  // mailbox set-up sheet), which later lines wait behind until the script
  // closes it.
  const struct {
    const char* command;
    const char* expected;
    const char* opens = nullptr;  // the host dialog it opens
    const char* close = "ui click 2";
    const char* closed = "closed";  // the dialog's last line
  } kCases[] = {
      {"menu choose main Outils/Compacter le dossier", "wmcommand 0x801D", "compaction"},
      {"menu choose main &Fichier/&Configurer les bo\xEEtes aux lettres...", "wmcommand 0x8007",
       "setup"},
      {"menu choose tree 0x8044", "wmcommand 0x8044"},
      {"menu choose list 0x80A7", "wmcommand 0x80A7"},
      {"hostcmd 0x80AC", "wmcommand 0x80AC", "compaction"},
      {"hostcmd 32802", "wmcommand 0x8022", "deletion", "ui click 7", "kept"},
      {"menu choose main &Outils", "error not a command item: &Outils"},
      {"menu choose main Outils/Nothing", "error no such menu item: Outils/Nothing"},
      {"menu choose main 0x9999", "error no such menu item: 0x9999"},
      {"menu choose side 0x8007", "error no menu named side (main, list, tree, compose)"},
      {"hostcmd x12", "error not a command identifier: x12"},
  };
  for (const auto& c : kCases) {
    host_.Send(c.command);
    const std::string expected = c.expected;
    const std::string prefix = expected.substr(0, expected.find(' '));
    EXPECT_EQ(host_.WaitFor(prefix), expected) << c.command;
    if (c.opens != nullptr) {
      const std::string name = std::string("hostdialog ") + c.opens;
      EXPECT_EQ(host_.WaitFor(name + " open").rfind(name + " open", 0), 0u) << c.command;
      host_.Send(c.close);
      const std::string last = name + " " + c.closed;
      EXPECT_EQ(host_.WaitFor(last).rfind(last, 0), 0u) << c.command;
    }
  }
  Quit();
}

// Several mails of the current folder are selected at once; a mail of
// another folder is refused.
TEST_F(StandinMenuTest, SelectsSeveralMailsOfOneFolder) {
  dir_.Write("data/news.mb/box/00000001.msg", "Subject: a\r\n\r\nx\r\n");
  dir_.Write("data/news.mb/box/00000002.msg", "Subject: b\r\n\r\ny\r\n");
  dir_.Write("data/news.mb/other/00000003.msg", "Subject: c\r\n\r\nz\r\n");
  StartHost();
  host_.Send("select folder news.mb/box/");
  host_.Send("select mails news.mb/box/?00000001 news.mb/box/?00000002");
  EXPECT_EQ(host_.WaitFor("selected mails"), "selected mails count=2");
  host_.Send("select mails news.mb/box/?00000002 news.mb/other/?00000003");
  EXPECT_EQ(host_.WaitFor("error"),
            "error not a mail of the current folder: news.mb/other/?00000003");
  Quit();
}

TEST_F(StandinMenuTest, CommandsOnDialogsSayWhenNoneIsOpen) {
  StartHost();
  host_.Send("ui dump");
  EXPECT_EQ(host_.WaitFor("ui"), "ui end");
  host_.Send("ui click 1");
  EXPECT_EQ(host_.WaitFor("error"), "error no dialog is open");
  host_.Send("ui check 1 maybe");
  EXPECT_EQ(host_.WaitFor("error"), "error usage: ui check ID on|off");
  host_.Send("preferences");
  EXPECT_EQ(host_.WaitFor("error"), "error no plug-in loaded");
  Quit();
}

// The real plug-in fills the menus through VMC_OnMenuInit: its sub-menu in
// the fifth main menu, before the properties item of the context menus, and
// its items in the composer's menu; items it greys are refused.
TEST_F(StandinMenuTest, RealPluginFillsTheMenus) {
  const fs::path built = fs::path(kBin) / "Orvane.so";
  if (!fs::exists(built)) GTEST_SKIP() << "Orvane is not built yet";
  const fs::path plugins = dir_.path() / "plugins";
  fs::create_directories(plugins);
  fs::copy_file(built, plugins / "Orvane.so");
  fs::copy_file(fs::path(kBin) / "libOrvanePlatform.so", plugins / "libOrvanePlatform.so");
  dir_.Write("plugins/Orvane.ini", "[News]\r\nPOP3=0\r\nVersion=20000\r\n");
  StartHost({"--plugin", (plugins / "Orvane.so").string()});

  std::string greyed;
  bool pluginMenu = false;
  for (const std::string& item : Menu("main")) {
    if (item == "5/4 popup text=&Orvane") pluginMenu = true;
    if (greyed.empty() && item.find(" greyed ") != std::string::npos) {
      greyed = item.substr(item.find("id=") + 3, item.find(" greyed") - item.find("id=") - 3);
    }
  }
  EXPECT_TRUE(pluginMenu);
  for (const std::string which : {"list", "tree"}) {
    const std::vector<std::string> items = TopLevel(Menu(which));
    ASSERT_GE(items.size(), 4u);
    EXPECT_NE(items[items.size() - 4].find(" separator"), std::string::npos) << which;
    EXPECT_NE(items[items.size() - 3].find(" popup text=Orvane"), std::string::npos) << which;
    EXPECT_NE(items.back().find("id=0x80A7"), std::string::npos) << which;
  }
  if (!greyed.empty()) {
    host_.Send("menu choose main " + greyed);
    EXPECT_EQ(host_.WaitFor("error"), "error menu item is greyed: " + greyed);
  }
  host_.Send("compose 0");
  ASSERT_NE(host_.WaitFor("composeready"), "");
  bool composerItem = false;
  for (const std::string& item : Menu("compose")) {
    if (item.rfind("5/", 0) == 0 && item.find("id=0xA") != std::string::npos) composerItem = true;
  }
  EXPECT_TRUE(composerItem);
  Quit();
}

}  // namespace
}  // namespace standin
