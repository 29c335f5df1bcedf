// The plug-in's article look-up reaches the host through its functions: data
// folder, current folder, status text on the main window, mail selection.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>

#include "platform/window.h"
#include "plugin/frame/host_access_binding.h"
#include "plugin/frame/orvaneglobal.h"
#include "plugin/frame/velmo_api_binding.h"
#include "plugin/hostfiles/open_article.h"
#include "tests/frame/fake_host.h"

namespace orvane {
namespace {

TEST(HostAccessBindingTest, ArticleLookUpUsesTheHostFunctions) {
  // The plug-in binds the host's VMA_ functions from this test program, so binding must succeed
  // before OpenArticle can call them.
  ASSERT_TRUE(BindHostApi());
  const auto dir = std::filesystem::temp_directory_path() /
                   ("orvane-frame-access-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "news.mb" / "alt.test");
  // One index record holds k5 and <it@x>; the look-up below is expected to select
  // news.mb/alt.test/?k5 from it.
  std::ofstream(dir / "news.mb" / "alt.test" / "folder.idx", std::ios::binary)
      << "2.0\r\n0\x01k5\x01x\x01x\x01x\x01x\x01<it@x>\x01\r\n";
  FakeHostState& host = FakeHost();
  // The fake host is one per process, so it is reset to drop calls recorded by other tests.
  host = FakeHostState{};
  host.mainWindow = plat::CreateWindow("Velmo2MainFrame", 0, {});
  host.dataFolder = dir.string() + "/";
  host.currentFolder = "news.mb/alt.test/";
  THostWindows windows;
  windows.main = host.mainWindow;
  SetHostWindows(windows);

  EXPECT_TRUE(OpenArticle(BindHostAccess(), "it@x"));
  EXPECT_EQ(host.currentMail, "news.mb/alt.test/?k5");
  ASSERT_FALSE(host.messageTexts.empty());
  EXPECT_EQ(host.messageTexts[0].first, host.mainWindow);
  // The status text is the data folder joined with the current folder.
  EXPECT_EQ(host.messageTexts[0].second, host.dataFolder + "news.mb/alt.test/");

  plat::DestroyWindow(host.mainWindow);
  // Cleared so later tests never reach the destroyed main window.
  SetHostWindows({});
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace orvane
