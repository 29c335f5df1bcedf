// Recognising news accounts and news folders from the host's own files.
#include "plugin/hostfiles/news_account.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/hostfiles/data_folder_fixture.h"

namespace orvane {
namespace {

using NewsAccountTest = hostfiles_test::DataFolderTest;

// Each case writes one account body under an "[Account]" header and checks the single-file test
// and the mailbox-level test against the same expectation. News means a localhost server in any
// letter case on the gateway port, or a server of the proxy form whose UserID ends in the gateway
// port.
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
    // Every pass overwrites the same Mailbox.ini, so both calls see only the current case's body.
    Write("a.mb/Mailbox.ini", std::string("[Account]\r\n") + c.account);
    EXPECT_EQ(IsNewsProfileFile((data_ / "a.mb/Mailbox.ini").string(), c.gatewayPort), c.news);
    EXPECT_EQ(IsNewsMailbox(DataFolder(), "a.mb/", c.gatewayPort), c.news);
  }
  // A mailbox folder with no profile file is not a news account, even on the default port 110.
  EXPECT_FALSE(IsNewsMailbox(DataFolder(), "missing.mb/", 110));
}

// Mailbox.ini names an ordinary server, but PRF00001.ini points at localhost:8110, and one
// matching profile is enough.
TEST_F(NewsAccountTest, AnyProfileFileOfTheMailboxMakesItANewsAccount) {
  WriteAccount("a.mb/Mailbox.ini", "MailServer=pop.example.org\r\n");
  WriteAccount("a.mb/PRF00001.ini", "MailServer=localhost\r\nPOP3Port=8110\r\n");
  EXPECT_TRUE(IsNewsMailbox(DataFolder(), "a.mb/", 8110));
  // Blanks around the host's data folder do not hide its mailboxes.
  EXPECT_TRUE(IsNewsMailbox(" " + DataFolder() + " ", "a.mb/", 8110));
  // An empty data folder finds no mailbox.
  EXPECT_FALSE(IsNewsMailbox("", "a.mb/", 8110));
}

TEST_F(NewsAccountTest, AFolderWithNewsIniIsANewsFolder) {
  Write("a.mb/comp.test/news.ini", "[General]\r\nNewsgroup=comp.test\r\n");
  EXPECT_TRUE(IsNewsFolder(DataFolder(), "a.mb/comp.test/"));
  // The mailbox folder itself holds no news.ini, so only the sub-folder counts.
  EXPECT_FALSE(IsNewsFolder(DataFolder(), "a.mb/"));
}

}  // namespace
}  // namespace orvane
