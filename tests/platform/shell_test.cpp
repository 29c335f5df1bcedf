// Shell services of the native backend: recorded, not carried out.
#include "platform/shell.h"

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "tests/platform/leak_check.h"

namespace {

class ShellTest : public PlatformTest {
 protected:
  // The recorded requests and beeps stay until cleared, so each test clears them before
  // PlatformTest::TearDown runs its own checks.
  void TearDown() override {
    plat::ClearShellOpenRequests();
    plat::ClearHelpRequests();
    plat::ClearBeeps();
    PlatformTest::TearDown();
  }
};

TEST_F(ShellTest, OpenRequestsAndBeepsAreRecordedInOrder) {
  // Start from empty lists, whatever ran before in this process.
  plat::ClearShellOpenRequests();
  plat::ClearBeeps();
  EXPECT_TRUE(plat::ShellOpen(0x1234, "C:\\Velmo\\PlugIns\\OrvaneFr.hlp"));
  EXPECT_TRUE(plat::ShellOpen(0, "news:fr.comp.test"));
  EXPECT_TRUE(plat::MessageBeep(plat::kBeepQuestion));
  EXPECT_TRUE(plat::MessageBeep(plat::kBeepSimple));

  // Each request is only recorded, with its owner, target and whether it was accepted; nothing is
  // opened.
  const auto opened = plat::ShellOpenRequests();
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0].owner, 0x1234u);
  EXPECT_EQ(opened[0].target, "C:\\Velmo\\PlugIns\\OrvaneFr.hlp");
  EXPECT_TRUE(opened[0].accepted);
  EXPECT_EQ(opened[1].target, "news:fr.comp.test");
  // Beeps are kept in the order they were made.
  EXPECT_EQ(plat::Beeps(), (std::vector<unsigned>{plat::kBeepQuestion, plat::kBeepSimple}));

  plat::ClearShellOpenRequests();
  plat::ClearBeeps();
  EXPECT_TRUE(plat::ShellOpenRequests().empty());
  EXPECT_TRUE(plat::Beeps().empty());
}

TEST_F(ShellTest, HelpRequestsAreRecordedWithTheirPage) {
  plat::ClearHelpRequests();
  EXPECT_TRUE(plat::ShowHelp(0x1234, "C:\\Velmo\\PlugIns\\OrvaneFr.hlp", plat::kHelpContents));
  // A topic can be a plain number as well as kHelpContents.
  EXPECT_TRUE(plat::ShowHelp(0x5678, "OrvaneFr.hlp", 10));
  const auto help = plat::HelpRequests();
  ASSERT_EQ(help.size(), 2u);
  EXPECT_EQ(help[0].owner, 0x1234u);
  EXPECT_EQ(help[0].helpFile, "C:\\Velmo\\PlugIns\\OrvaneFr.hlp");
  EXPECT_EQ(help[0].topic, plat::kHelpContents);
  EXPECT_EQ(help[1].topic, 10);
  EXPECT_TRUE(help[1].accepted);
}

// Natively the recycle bin is the ".trash" folder beside the file; a second
// file of the same name does not replace the first one there.
TEST_F(ShellTest, RecycledFilesGoToTheTrashFolderBesideThem) {
  namespace fs = std::filesystem;
  // The process id keeps parallel test processes apart, and remove_all clears what an earlier run
  // may have left.
  const fs::path dir = fs::temp_directory_path() / ("orvane-recycle-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path file = dir / "Orvane_news.example.org119.ini";
  // The same name is recycled twice; the second copy gets ".1" appended instead of replacing the
  // first.
  for (const char* text : {"first", "second"}) {
    std::ofstream(file) << text;
    EXPECT_TRUE(plat::MoveToRecycleBin(file.string()));
    EXPECT_FALSE(fs::exists(file));
  }
  std::ifstream first(dir / ".trash" / "Orvane_news.example.org119.ini");
  std::ifstream second(dir / ".trash" / "Orvane_news.example.org119.ini.1");
  std::string text;
  first >> text;
  EXPECT_EQ(text, "first");
  second >> text;
  EXPECT_EQ(text, "second");
  // Once moved, the file no longer exists, so a second move fails.
  EXPECT_FALSE(plat::MoveToRecycleBin(file.string()));              // gone
  EXPECT_FALSE(plat::MoveToRecycleBin((dir / ".trash").string()));  // not a file
  fs::remove_all(dir);
}

TEST_F(ShellTest, WaitCursorsNestAndRestore) {
  EXPECT_EQ(plat::WaitCursorDepth(), 0);
  {
    // Each WaitCursor raises the depth by one while it lives and lowers it when destroyed.
    plat::WaitCursor outer;
    EXPECT_EQ(plat::WaitCursorDepth(), 1);
    {
      plat::WaitCursor inner;
      EXPECT_EQ(plat::WaitCursorDepth(), 2);
    }
    EXPECT_EQ(plat::WaitCursorDepth(), 1);
  }
  EXPECT_EQ(plat::WaitCursorDepth(), 0);
}

}  // namespace
