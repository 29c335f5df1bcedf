// Shell services of the native backend: recorded, not carried out.
#include "platform/shell.h"
#include "tests/platform/leak_check.h"

namespace {

class ShellTest : public PlatformTest {
 protected:
  void TearDown() override {
    plat::ClearShellOpenRequests();
    plat::ClearBeeps();
    PlatformTest::TearDown();
  }
};

TEST_F(ShellTest, OpenRequestsAndBeepsAreRecordedInOrder) {
  plat::ClearShellOpenRequests();
  plat::ClearBeeps();
  EXPECT_TRUE(plat::ShellOpen(0x1234, "C:\\Velmo\\PlugIns\\OrvaneFr.hlp"));
  EXPECT_TRUE(plat::ShellOpen(0, "news:fr.comp.test"));
  EXPECT_TRUE(plat::MessageBeep(plat::kBeepQuestion));
  EXPECT_TRUE(plat::MessageBeep(plat::kBeepSimple));

  const auto opened = plat::ShellOpenRequests();
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0].owner, 0x1234u);
  EXPECT_EQ(opened[0].target, "C:\\Velmo\\PlugIns\\OrvaneFr.hlp");
  EXPECT_TRUE(opened[0].accepted);
  EXPECT_EQ(opened[1].target, "news:fr.comp.test");
  EXPECT_EQ(plat::Beeps(), (std::vector<unsigned>{plat::kBeepQuestion, plat::kBeepSimple}));

  plat::ClearShellOpenRequests();
  plat::ClearBeeps();
  EXPECT_TRUE(plat::ShellOpenRequests().empty());
  EXPECT_TRUE(plat::Beeps().empty());
}

TEST_F(ShellTest, WaitCursorsNestAndRestore) {
  EXPECT_EQ(plat::WaitCursorDepth(), 0);
  {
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
