/*
 * Checks TIniStateSection as a view of one section of a TMyMemIniFile, loaded from a file written
 * here. Writes through the view must reach the ini object, and Reset(nullptr) must leave the view
 * closed and empty. It also checks FolderNewsIniPath and ReadNewsFolder against a news.ini created
 * in the same temporary folder.
 */
#include "plugin/gateway/ini_state_section.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace orvane::gateway {
namespace {

namespace fs = std::filesystem;

TEST(IniStateSectionTest, ReadsWritesAndLetsGo) {
  fs::path dir = fs::temp_directory_path() / "orvane_gateway_ini_test";
  fs::create_directories(dir);
  const std::string file = (dir / "Orvane_h119.ini").string();
  std::ofstream(file, std::ios::binary) << "[h:119]\r\n/UserID=me\r\ng=[1-5]2\r\n<m@x>=1\r\n";
  {
    TMyMemIniFile ini(file);
    TIniStateSection state(&ini, "h:119");
    // Key names come in file order, including the ones starting with "/" and "<".
    EXPECT_EQ(state.KeyNames(), (std::vector<std::string>{"/UserID", "g", "<m@x>"}));
    EXPECT_EQ(state.ReadString("g", "?"), "[1-5]2");
    EXPECT_EQ(state.ReadString("absent", "?"), "?");
    state.WriteString("g", "[1-5]2-3");
    state.DeleteKey("<m@x>");
    EXPECT_EQ(ini.ReadString("h:119", "g"), "[1-5]2-3");
    EXPECT_FALSE(ini.ValueExists("h:119", "<m@x>"));
    state.Reset(nullptr);  // released by the connection
    EXPECT_FALSE(state.IsOpen());
    EXPECT_TRUE(state.KeyNames().empty());
  }

  // These folder names give no path.
  EXPECT_EQ(FolderNewsIniPath("/data/", "box!inbox\\"), "");
  EXPECT_EQ(FolderNewsIniPath("/data/", "box#x/"), "");
  // Before news.ini exists, the empty folder name gives no path either.
  const std::string news_ini = FolderNewsIniPath((dir / "").string(), "");
  EXPECT_EQ(news_ini, "");
  std::ofstream(dir / "news.ini", std::ios::binary)
      << "[General]\r\nServer=h\r\nPort=119\r\nNewsgroup=comp.x\r\n";
  std::optional<NewsFolder> folder = ReadNewsFolder((dir / "news.ini").string());
  ASSERT_TRUE(folder.has_value());
  // Port is read as text, so it joins the server with plain string concatenation.
  EXPECT_EQ(folder->server + ":" + folder->port, "h:119");
  EXPECT_EQ(folder->newsgroup, "comp.x");
  EXPECT_FALSE(ReadNewsFolder((dir / "missing.ini").string()).has_value());
  fs::remove_all(dir);
}

}  // namespace
}  // namespace orvane::gateway
