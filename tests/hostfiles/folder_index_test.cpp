// Finding an article the host already holds: the folder index, the search
// order of folders, and selecting the message.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "plugin/hostfiles/folder_index.h"
#include "plugin/hostfiles/folder_search.h"
#include "plugin/hostfiles/open_article.h"
#include "tests/hostfiles/data_folder_fixture.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

// A record of "folder.idx": key in field 1, Message-Id at the start of field 6.
std::string Record(const std::string& key, const std::string& messageId) {
  return "0\x01" + key + "\x01x\x01x\x01x\x01x\x01" + messageId + "\x01rest\r\n";
}

class FolderIndexTest : public hostfiles_test::DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    data = DataFolder();
    host_.dataFolder = [this] { return data; };
    host_.currentFolder = [this] { return current_; };
    host_.setMessageText = [this](const std::string& text) { shown_.push_back(text); };
    host_.header = [this](const std::string& mail) {
      auto it = headers_.find(mail);
      return it == headers_.end() ? std::string() : it->second;
    };
    host_.setCurrentMail = [this](const std::string& mail) {
      selected_.push_back(mail);
      return true;
    };
  }
  void Folder(const std::string& relative) { fs::create_directories(data_ / relative); }

  std::string data;  // the data folder as the host gives it
  std::string current_;
  std::map<std::string, std::string> headers_;  // mail identifier -> header block
  std::vector<std::string> shown_;
  std::vector<std::string> selected_;
  THostAccess host_;
};

TEST(ArticleKeyTest, NumbersAndMessageIds) {
  EXPECT_EQ(ArticleKey("123"), "123");
  EXPECT_EQ(ArticleKey("<123>"), "123");
  EXPECT_EQ(ArticleKey("part@example.org"), "<part@example.org>");
  EXPECT_EQ(ArticleKey("<part@example.org>"), "<part@example.org>");
  EXPECT_EQ(ArticleKey("12a"), "<12a>");
}

TEST_F(FolderIndexTest, MessageIdIsFoundInTheIndexOfItsVersion) {
  Write("box.mb/a/folder.idx", "2.0\r\n" + Record(" k1 ", "<one@x>") + Record("k2", "<two@x>"));
  const std::string folder = data + "box.mb/a/";
  EXPECT_EQ(FindInFolderIndex(host_, folder, "<two@x>"), "k2");
  EXPECT_EQ(FindInFolderIndex(host_, folder, "<one@x>"), "k1");
  EXPECT_EQ(FindInFolderIndex(host_, folder, "<ONE@x>"), "");  // case counts
  EXPECT_EQ(FindInFolderIndex(host_, folder, "<three@x>"), "");
  EXPECT_EQ(shown_.back(), folder);

  shown_.clear();
  Write("box.mb/b/folder.idx", "1.5\r\n" + Record("k1", "<one@x>"));  // another version
  EXPECT_EQ(FindInFolderIndex(host_, data + "box.mb/b/", "<one@x>"), "");
  Folder("box.mb/c");  // no index at all: nothing read, nothing shown
  EXPECT_EQ(FindInFolderIndex(host_, data + "box.mb/c/", "<one@x>"), "");
  EXPECT_EQ(shown_, std::vector<std::string>{data + "box.mb/b/"});
}

// One Xref names the article in two groups; each folder finds it by its own
// group's number.
TEST_F(FolderIndexTest, ArticleNumberIsFoundThroughTheXrefOfTheFolderGroup) {
  const std::string xref = "Subject: s\r\nXref: news.example.org a.b:12 c.d:34\r\n";
  for (const char* group : {"a.b", "c.d"}) {
    const std::string folder = std::string("box.mb/") + group + "/";
    Write(folder + "news.ini", std::string("[General]\r\nNewsgroup=") + group + "\r\n");
    Write(folder + "folder.idx", "2.0\r\n" + Record("k1", "<other@x>") + Record("k7", "<it@x>"));
    headers_[folder + "?k1"] = "Subject: t\r\nXref: news.example.org a.b:11 c.d:33\r\n";
    headers_[folder + "?k7"] = xref;
  }
  EXPECT_EQ(FindInFolderIndex(host_, data + "box.mb/a.b/", "12"), "k7");
  EXPECT_EQ(FindInFolderIndex(host_, data + "box.mb/c.d/", "34"), "k7");
  EXPECT_EQ(FindInFolderIndex(host_, data + "box.mb/a.b/", "34"), "");
  EXPECT_EQ(FindInFolderIndex(host_, data + "box.mb/c.d/", "33"), "k1");
  // A folder without its newsgroup has no numbers to match.
  Write("box.mb/plain/folder.idx", "2.0\r\n" + Record("k7", "<it@x>"));
  headers_["box.mb/plain/?k7"] = xref;
  EXPECT_EQ(FindInFolderIndex(host_, data + "box.mb/plain/", "12"), "");
}

// Each level holds one folder besides the branch already searched, so the
// order is fixed whatever order the file system lists folders in.
TEST_F(FolderIndexTest, FoldersNearTheCurrentOneComeFirst) {
  for (const char* f : {"box.mb/news/b/b1", "box.mb/news/a", "box.mb/x", "other.mb/y"}) Folder(f);
  const std::string d = data;
  EXPECT_EQ(ArticleSearchFolders(d, d + "box.mb/news/b/"),
            (std::vector<std::string>{d + "box.mb/news/b/", d + "box.mb/news/b/b1/",
                                      d + "box.mb/news/a/", d + "box.mb/x/"}));
  // From the mailbox's top level: that folder and everything below it only.
  std::vector<std::string> top = ArticleSearchFolders(d, d + "box.mb/");
  ASSERT_EQ(top.size(), 6u);
  EXPECT_EQ(top[0], d + "box.mb/");
  for (const std::string& folder : top) EXPECT_TRUE(folder.starts_with(d + "box.mb/")) << folder;
  // A folder outside any mailbox never climbs into the data folder's level.
  Folder("loose/z");
  EXPECT_EQ(ArticleSearchFolders(d, d + "loose/z/"), (std::vector<std::string>{d + "loose/z/"}));
}

TEST_F(FolderIndexTest, OpenArticleSelectsTheNearestCopy) {
  Folder("box.mb/news/b");
  Write("box.mb/news/a/folder.idx", "2.0\r\n" + Record("k3", "<it@x>"));
  Write("box.mb/x/folder.idx", "2.0\r\n" + Record("k9", "<it@x>"));
  current_ = "box.mb/news/b/";
  EXPECT_TRUE(OpenArticle(host_, "it@x"));
  EXPECT_EQ(selected_, std::vector<std::string>{"box.mb/news/a/?k3"});
  EXPECT_FALSE(OpenArticle(host_, "<missing@x>"));
  EXPECT_EQ(selected_.size(), 1u);
}

}  // namespace
}  // namespace orvane
