// Recognising news accounts and news folders from the host's own files.
#include "plugin/hostfiles/news_account.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace orvane {
namespace {

namespace fs = std::filesystem;

class NewsAccountTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data_ = fs::temp_directory_path() /
            ("orvane_hostfiles_" +
             std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(data_);
    fs::create_directories(data_);
  }
  void TearDown() override { fs::remove_all(data_); }
  void Write(const std::string& relative, const std::string& text) {
    fs::path path = data_ / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  std::string DataFolder() const { return data_.string() + "/"; }

  fs::path data_;
};

TEST_F(NewsAccountTest, LocalhostInAnyCaseOnTheGatewayPortIsANewsAccount) {
  struct Case {
    const char* account;
    int gatewayPort;
    bool news;
  };
  const Case cases[] = {
      {"MailServer=LocalHost\r\nPOP3Port=8110\r\n", 8110, true},
      {"MailServer=localhost\r\nPOP3Port=110\r\n", 8110, false},
      {"MailServer=localhost\r\n", 8110, false},  // POP3Port defaults to 110
      {"MailServer=localhost\r\n", 110, true},
      {"MailServer=pop.example.org\r\nPOP3Port=8110\r\n", 8110, false},
      {"MailServer=POP3PROXY.antivirus.local\r\nUserID=news.example.org:119/127.0.0.1:8110\r\n",
       8110, true},
      {"MailServer=pop3proxy.antivirus.local\r\nUserID=news.example.org:119/127.0.0.1:110\r\n",
       8110, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.account);
    Write("a.mb/Mailbox.ini", std::string("[Account]\r\n") + c.account);
    EXPECT_EQ(IsNewsProfileFile((data_ / "a.mb/Mailbox.ini").string(), c.gatewayPort), c.news);
    EXPECT_EQ(IsNewsMailbox(DataFolder(), "a.mb/", c.gatewayPort), c.news);
  }
  EXPECT_FALSE(IsNewsMailbox(DataFolder(), "missing.mb/", 110));
}

TEST_F(NewsAccountTest, AFolderWithNewsIniIsANewsFolder) {
  Write("a.mb/comp.test/news.ini", "[General]\r\nNewsgroup=comp.test\r\n");
  EXPECT_TRUE(IsNewsFolder(DataFolder(), "a.mb/comp.test/"));
  EXPECT_FALSE(IsNewsFolder(DataFolder(), "a.mb/"));
}

}  // namespace
}  // namespace orvane
