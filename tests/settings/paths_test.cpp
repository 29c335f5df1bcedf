/*
 * Checks how server names and library paths map to state file, settings file and folder news.ini
 * paths. SettingsPathGuard restores the global settings path after the tests that change it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "plugin/settings/server_paths.h"
#include "plugin/settings/settings_path.h"
#include "tests/settings/test_util.h"

namespace {

// Saves the settings path when built and puts it back when destroyed, so a test that fails midway
// still restores it.
class SettingsPathGuard {
 public:
  SettingsPathGuard() : saved_(SettingsPath()) {}
  ~SettingsPathGuard() { SetSettingsPath(saved_); }

 private:
  std::string saved_;
};

TEST(ServerPaths, ServerKey) {
  EXPECT_EQ(ServerKey("news.example.org"), "news.example.org:119");
  EXPECT_EQ(ServerKey("news.example.org:563"), "news.example.org:563");
  // Without a colon, port 119 is appended, even to an empty host.
  EXPECT_EQ(ServerKey(""), ":119");
}

TEST(ServerPaths, StateFileWindowsAndNativeFolders) {
  SettingsPathGuard guard;
  SetSettingsPath("C:\\Program Files\\V2\\PlugIns\\Orvane.ini");
  EXPECT_EQ(SettingsFolder(), "C:\\Program Files\\V2\\PlugIns\\");
  // The state file name is "Orvane_", then the host, then the port digits without the colon, then
  // ".ini", placed in the settings folder; news.example.org:563 gives
  // Orvane_news.example.org563.ini.
  EXPECT_EQ(StateFilePath("news.example.org"),
            "C:\\Program Files\\V2\\PlugIns\\Orvane_news.example.org119.ini");
  EXPECT_EQ(StateFilePath("news.example.org:563"),
            "C:\\Program Files\\V2\\PlugIns\\Orvane_news.example.org563.ini");
  SetSettingsPath("/home/u/.v2/plugins/Orvane.ini");
  EXPECT_EQ(StateFilePath("h:119"), "/home/u/.v2/plugins/Orvane_h119.ini");
  EXPECT_EQ(StateFileName("h"), "Orvane_h119.ini");
  SetSettingsPath("Orvane.ini");
  // A settings path with no folder yields a bare file name.
  EXPECT_EQ(StateFilePath("h:1"), "Orvane_h1.ini");
}

TEST(ServerPaths, SettingsPathForLibrary) {
  // The library's extension is replaced by .ini, or .ini is added when there is none; the folder
  // and the name, including a lib prefix, stay.
  EXPECT_EQ(SettingsPathForLibrary("C:\\V2\\PlugIns\\Orvane.dll"), "C:\\V2\\PlugIns\\Orvane.ini");
  EXPECT_EQ(SettingsPathForLibrary("/opt/v2/plugins/libOrvane.so"),
            "/opt/v2/plugins/libOrvane.ini");
  EXPECT_EQ(SettingsPathForLibrary("C:\\V2\\PlugIns\\Orvane"), "C:\\V2\\PlugIns\\Orvane.ini");
  // Either slash kind ends the folder; a path with no separator gives an empty folder.
  EXPECT_EQ(FolderOfPath("a/b\\c"), "a/b\\");
  EXPECT_EQ(FolderOfPath("noslash"), "");
}

TEST(ServerPaths, FolderNewsIni) {
  EXPECT_EQ(FolderNewsIniPath("C:\\Data\\", "abc.mb\\fr.test\\"),
            "C:\\Data\\abc.mb\\fr.test\\news.ini");
  // An identifier containing "#" gets no news.ini path.
  EXPECT_EQ(FolderNewsIniPath("C:\\Data\\", "abc.mb\\#Inbox\\"), "");

  TempDir dir;
  const std::string folder = "box.mb/fr.test/";
  ASSERT_EQ(mkdir((dir / "box.mb").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((dir / folder).c_str(), 0755), 0);
  // Without news.ini the newsgroup is empty; once the file is written, the newsgroup comes from
  // the Newsgroup key of [General].
  EXPECT_EQ(FolderNewsgroup(dir.path(), folder), "");  // no file yet
  WriteRaw(dir / (folder + "news.ini"),
           "[General]\r\nServer=news.example.org\r\nPort=119\r\nNewsgroup=fr.test\r\n");
  EXPECT_EQ(FolderNewsgroup(dir.path(), folder), "fr.test");

  // An identifier with "#" has no news.ini, even when such a file exists.
  const std::string hashed = "box.mb/#trash/";
  ASSERT_EQ(mkdir((dir / hashed).c_str(), 0755), 0);
  WriteRaw(dir / (hashed + "news.ini"), "[General]\r\nNewsgroup=fr.test\r\n");
  EXPECT_EQ(FolderNewsgroup(dir.path(), hashed), "");
}

}  // namespace
