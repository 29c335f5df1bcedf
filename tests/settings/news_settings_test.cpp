/*
 * Exercises LoadNewsSettings and SaveNewsSettings, which move a TNewsSettings to and from the
 * [News] section of an INI file that TMyMemIniFile can read back. Loading reports whether the file
 * existed, the stored Version and whether an upgrade is pending. Saving writes Version and an
 * Online flag from its own arguments and leaves Debug, unknown keys and other sections as they
 * were. It returns the plat::TStatus of the write.
 */
#include "plugin/settings/news_settings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "plugin/settings/mymemini.h"
#include "tests/settings/test_util.h"

namespace {

TEST(NewsSettings, MissingFileGivesDefaultsAndNoUpgrade) {
  TempDir dir;
  // The values checked below are each field's default when the file is missing. Loading never
  // creates the file.
  TNewsSettingsLoad r = LoadNewsSettings(dir / "Orvane.ini");
  EXPECT_FALSE(r.fileExisted);
  EXPECT_FALSE(r.upgradePending);
  EXPECT_EQ(r.version, 0);
  const TNewsSettings& s = r.settings;
  EXPECT_EQ(s.Pop3, 8110);
  EXPECT_EQ(s.Expire, 100);
  EXPECT_EQ(s.Timeout, 30);
  EXPECT_EQ(s.Category, 0);
  EXPECT_EQ(s.IgnoreCategory, "");
  EXPECT_FALSE(s.NoDialog);
  EXPECT_FALSE(s.NoMsgId);
  EXPECT_FALSE(s.IgnoreInReplyTo);
  EXPECT_FALSE(s.AutoMark);
  EXPECT_EQ(s.AutoMarkColor, clSilver);
  EXPECT_FALSE(s.DownloadGroup);
  EXPECT_FALSE(s.Online);
  EXPECT_FALSE(s.MainMenu);
  EXPECT_EQ(s.Debug, 0);
  EXPECT_TRUE(s.Pipelining);
  EXPECT_FALSE(Exists(dir / "Orvane.ini"));
}

// An upgrade is pending only when the file exists and its Version is below 20000: 19999 is
// pending, 20000 is not, and an empty file reads Version 0.
TEST(NewsSettings, UpgradePendingRule) {
  TempDir dir;
  WriteRaw(dir / "a.ini", "[News]\r\nPOP3=8110\r\n");  // exists, no Version: reads 0
  EXPECT_TRUE(LoadNewsSettings(dir / "a.ini").upgradePending);
  WriteRaw(dir / "b.ini", "[News]\r\nVersion=19999\r\n");
  EXPECT_TRUE(LoadNewsSettings(dir / "b.ini").upgradePending);
  WriteRaw(dir / "c.ini", "[News]\r\nVersion=20000\r\n");
  EXPECT_FALSE(LoadNewsSettings(dir / "c.ini").upgradePending);
  EXPECT_EQ(LoadNewsSettings(dir / "c.ini").version, 20000);
  WriteRaw(dir / "d.ini", "");  // an empty file exists too
  EXPECT_TRUE(LoadNewsSettings(dir / "d.ini").upgradePending);
}

// Each field falls back on its own: Expire's bad text gives 100, while every other field reads its
// value.
TEST(NewsSettings, ValuesAreRead) {
  TempDir dir;
  WriteRaw(dir / "s.ini",
           "[News]\r\nPOP3=0x1FAE\r\nExpire=abc\r\nTimeout=45\r\nCategory=2\r\n"
           "IgnoreCategory=alt.*\r\nNoDialog=1\r\nNoMsgId=1\r\nIgnoreInReplyTo=1\r\n"
           "AutoMark=1\r\nAutoMarkColor=clRed\r\nDownloadGroup=1\r\nOnline=1\r\nMainMenu=1\r\n"
           "Version=20000\r\nDebug=3\r\nPipelining=0\r\n");
  TNewsSettingsLoad r = LoadNewsSettings(dir / "s.ini");
  const TNewsSettings& s = r.settings;
  EXPECT_EQ(s.Pop3, 8110);   // 0x1FAE
  EXPECT_EQ(s.Expire, 100);  // abc -> default
  EXPECT_EQ(s.Timeout, 45);
  EXPECT_EQ(s.Category, 2);
  EXPECT_EQ(s.IgnoreCategory, "alt.*");
  EXPECT_TRUE(s.NoDialog && s.NoMsgId && s.IgnoreInReplyTo && s.AutoMark);
  EXPECT_EQ(s.AutoMarkColor, clRed);
  EXPECT_TRUE(s.DownloadGroup && s.Online && s.MainMenu);
  EXPECT_EQ(s.Debug, 3);
  EXPECT_FALSE(s.Pipelining);
  EXPECT_FALSE(r.upgradePending);
}

TEST(NewsSettings, Pop3AbcReadsDefault) {
  TempDir dir;
  WriteRaw(dir / "s.ini", "[News]\r\nPOP3=abc\r\n");
  EXPECT_EQ(LoadNewsSettings(dir / "s.ini").settings.Pop3, 8110);
}

TEST(NewsSettings, SaveWritesKeysInOrder) {
  TempDir dir;
  TNewsSettings s;
  s.Debug = 5;  // never written, nor is Pipelining
  // The third argument is written as Version and the fourth as Online, here 1 although s.Online is
  // false.
  ASSERT_TRUE(SaveNewsSettings(dir / "Orvane.ini", s, 20000, true).ok());
  // Keys go into a fresh [News] section in a fixed order, with booleans as 0 and 1 and the colour
  // by name. Lines end in CRLF, and the section ends with a blank line.
  EXPECT_EQ(ReadRaw(dir / "Orvane.ini"),
            "[News]\r\nPOP3=8110\r\nExpire=100\r\nTimeout=30\r\nCategory=0\r\n"
            "IgnoreCategory=\r\nNoDialog=0\r\nNoMsgId=0\r\nIgnoreInReplyTo=0\r\nAutoMark=0\r\n"
            "AutoMarkColor=clSilver\r\nDownloadGroup=0\r\nVersion=20000\r\nOnline=1\r\n"
            "MainMenu=0\r\n\r\n");
}

TEST(NewsSettings, SaveKeepsDebugAndOtherSections) {
  TempDir dir;
  const std::string path = dir / "Orvane.ini";
  WriteRaw(path,
           "[News]\r\nPOP3=9000\r\nDebug=3\r\nGetArticle1=2\r\n\r\n"
           "[SubscriptionWindow]\r\nPosX=10\r\nPosY=20\r\n\r\n"
           "[GroupSelectWindow]\r\nLeftTop=1\r\n\r\n"
           "[news.example.org:119]\r\nfr.test=[1-5]\r\n\r\n");
  TNewsSettingsLoad loaded = LoadNewsSettings(path);
  EXPECT_EQ(loaded.settings.Debug, 3);
  // The file has no Version line, so it reads as pending.
  EXPECT_TRUE(loaded.upgradePending);
  TNewsSettings s = loaded.settings;
  s.Pop3 = 8111;
  s.Debug = 0;  // whatever the object holds, Debug is not written
  // Passing false writes Online=0, which the reload below reads back.
  ASSERT_TRUE(SaveNewsSettings(path, s, 20000, false).ok());

  TMyMemIniFile ini(path);
  EXPECT_EQ(ini.ReadInteger("News", "Debug", 0), 3);
  EXPECT_EQ(ini.ReadInteger("News", "POP3", 0), 8111);
  EXPECT_EQ(ini.ReadInteger("News", "GetArticle1", 0), 2);
  EXPECT_EQ(ini.ReadInteger("SubscriptionWindow", "PosY", 0), 20);
  EXPECT_EQ(ini.ReadInteger("GroupSelectWindow", "LeftTop", 0), 1);
  EXPECT_EQ(ini.ReadString("news.example.org:119", "fr.test"), "[1-5]");
  EXPECT_EQ(ini.ReadSections(),
            (std::vector<std::string>{"News", "SubscriptionWindow", "GroupSelectWindow",
                                      "news.example.org:119"}));
  // Existing keys stay in place, Debug keeps its line.
  EXPECT_EQ(ini.ReadSection("News")[0], "POP3");
  EXPECT_EQ(ini.ReadSection("News")[1], "Debug");

  TNewsSettingsLoad again = LoadNewsSettings(path);
  // The save wrote Version 20000, so the reload no longer asks for an upgrade.
  EXPECT_FALSE(again.upgradePending);
  EXPECT_EQ(again.settings.Debug, 3);
  EXPECT_FALSE(again.settings.Online);
}

TEST(NewsSettings, RoundTrip) {
  TempDir dir;
  TNewsSettings s;
  s.Pop3 = 8119;
  s.Expire = 0;
  s.Timeout = 60;
  s.Category = 4;
  s.IgnoreCategory = "fr.*,alt.*";
  s.NoDialog = s.NoMsgId = s.IgnoreInReplyTo = s.AutoMark = s.DownloadGroup = s.MainMenu = true;
  // A colour with no name is written as $ and hex and read back as the same value.
  s.AutoMarkColor = 0x123456;
  ASSERT_TRUE(SaveNewsSettings(dir / "r.ini", s, 20000, true).ok());
  TNewsSettings r = LoadNewsSettings(dir / "r.ini").settings;
  EXPECT_EQ(r.Pop3, 8119);
  EXPECT_EQ(r.Expire, 0);
  EXPECT_EQ(r.Timeout, 60);
  EXPECT_EQ(r.Category, 4);
  EXPECT_EQ(r.IgnoreCategory, "fr.*,alt.*");
  // Online comes back true from the save's fourth argument, not from s, whose Online was never
  // set.
  EXPECT_TRUE(r.NoDialog && r.NoMsgId && r.IgnoreInReplyTo && r.AutoMark && r.DownloadGroup &&
              r.MainMenu && r.Online);
  EXPECT_EQ(r.AutoMarkColor, 0x123456);
}

// The target cannot be replaced (it is a folder): the error is reported, nothing changes.
TEST(NewsSettings, SaveFailureReportsAndKeepsOldContent) {
  TempDir dir;
  const std::string path = dir / "Orvane.ini";
  // A folder sits where the file should be. The failed save must leave its content alone and add
  // no temporary entry beside it.
  ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
  WriteRaw(path + "/keep", "old content");
  plat::TStatus st = SaveNewsSettings(path, TNewsSettings{}, 20000, false);
  EXPECT_FALSE(st.ok());
  EXPECT_FALSE(st.message().empty());
  EXPECT_EQ(ReadRaw(path + "/keep"), "old content");
  EXPECT_EQ(ListDir(dir.path()), (std::vector<std::string>{"Orvane.ini"}));
}

TEST(NewsSettings, SaveIntoMissingFolderFails) {
  TempDir dir;
  plat::TStatus st = SaveNewsSettings(dir / "gone/Orvane.ini", TNewsSettings{}, 20000, false);
  EXPECT_FALSE(st.ok());
  // The save does not create missing parent folders.
  EXPECT_FALSE(Exists(dir / "gone"));
}

}  // namespace
