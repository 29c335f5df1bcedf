// The news servers of the host's mailboxes, and the mailbox of a server.
#include "plugin/hostfiles/mailbox_servers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugin/hostfiles/news_account.h"
#include "tests/hostfiles/data_folder_fixture.h"

namespace orvane {
namespace {

using Keys = std::vector<std::string>;
constexpr int kGatewayPort = 8110;

class MailboxServersTest : public hostfiles_test::DataFolderTest {
 protected:
  // A news profile of the local gateway naming `userId`.
  void WriteNewsProfile(const std::string& relative, const std::string& userId) {
    // The profile points at localhost on the gateway port, so it is a news account, and its UserID
    // carries the server.
    WriteAccount(relative, "MailServer=localhost\r\nPOP3Port=8110\r\nUserID=" + userId + "\r\n");
  }
  Keys Servers(const std::string& mailbox) {
    return ListMailboxServers(DataFolder(), mailbox, kGatewayPort);
  }
};

// The server is the part after the user name and its "@". A quoted user containing "@" is not
// split, and ":119" is added when no port is given. For a mailbox with only Mailbox.ini, that
// profile is current, so CurrentProfileServer gives the same key.
TEST_F(MailboxServersTest, TheUserIdNamesTheServerWithPort119ByDefault) {
  const std::pair<const char*, const char*> cases[] = {
      {"news.example.org", "news.example.org:119"},
      {"joe@news.example.org", "news.example.org:119"},
      {"joe@news.example.org:8119", "news.example.org:8119"},
      {"\"joe@home\"@news.example.org:563", "news.example.org:563"},
      {"joe@", ":119"},  // no host: a key that matches no server
  };
  for (auto [userId, key] : cases) {
    SCOPED_TRACE(userId);
    WriteNewsProfile("a.mb/Mailbox.ini", userId);
    EXPECT_EQ(Servers("a.mb/"), Keys{key});
    EXPECT_EQ(CurrentProfileServer(DataFolder(), "a.mb/"), key);
  }
}

// With no CurrProfile line, profile 0 leads. After the rewrite, PRF00001's server leads.
// zero.example.org is still listed with "LOCALHOST" in capitals and no POP3Port line.
TEST_F(MailboxServersTest, TheCurrentProfilesServerComesFirst) {
  WriteNewsProfile("a.mb/Mailbox.ini", "zero.example.org");
  WriteNewsProfile("a.mb/PRF00001.ini", "one.example.org");
  EXPECT_EQ(Servers("a.mb/"), (Keys{"zero.example.org:119", "one.example.org:119"}));

  Write("a.mb/Mailbox.ini",
        "[General]\r\nCurrProfile=1\r\n[Account]\r\nMailServer=LOCALHOST\r\n"
        "UserID=zero.example.org\r\n");
  EXPECT_EQ(Servers("a.mb/"), (Keys{"one.example.org:119", "zero.example.org:119"}));
}

// The current profile is found by its file: a profile that is no news
// account does not shift which server comes first.
TEST_F(MailboxServersTest, AProfileThatIsNoNewsAccountDoesNotShiftTheCurrentOne) {
  // Mailbox.ini points at another mail server, so profile 0 names no server. CurrProfile=2 still
  // puts two.example.org first rather than shifting onto another profile.
  Write("a.mb/Mailbox.ini",
        "[General]\r\nCurrProfile=2\r\n[Account]\r\nMailServer=pop.example.org\r\n"
        "UserID=joe\r\n");
  WriteNewsProfile("a.mb/PRF00001.ini", "one.example.org");
  WriteNewsProfile("a.mb/PRF00002.ini", "two.example.org");
  WriteAccount("a.mb/PRF00003.ini", "MailServer=localhost\r\n");  // no UserID: no server
  EXPECT_EQ(Servers("a.mb/"), (Keys{"two.example.org:119", "one.example.org:119"}));
}

TEST_F(MailboxServersTest, TheAntivirusFormNamesTheServerBeforeTheSlash) {
  WriteAccount("a.mb/Mailbox.ini",
               "MailServer=pop3proxy.antivirus.local\r\n"
               "UserID=joe@news.example.org:8119/127.0.0.1:8110\r\n");
  EXPECT_EQ(Servers("a.mb/"), Keys{"news.example.org:8119"});

  // Without "/" the mailbox is still a news account, but names no server.
  WriteAccount("b.mb/Mailbox.ini",
               "MailServer=pop3proxy.antivirus.local\r\nUserID=news.example.org:8110\r\n");
  EXPECT_TRUE(IsNewsMailbox(DataFolder(), "b.mb/", kGatewayPort));
  EXPECT_EQ(Servers("b.mb/"), Keys{});

  // Another gateway port: not ours.
  WriteAccount("c.mb/Mailbox.ini",
               "MailServer=pop3proxy.antivirus.local\r\n"
               "UserID=news.example.org/127.0.0.1:9110\r\n");
  EXPECT_EQ(Servers("c.mb/"), Keys{});
}

// CurrProfile=12 reads PRF00012.ini, whose MailServer is another server, yet its UserID still
// gives the server. 123456 has more than five digits and names no file, so PRF23456.ini is not
// read. A missing mailbox gives empty results from both calls.
TEST_F(MailboxServersTest, TheCurrentProfileServerIsReadFromThatProfilesFileAlone) {
  struct Case {
    const char* currProfile;
    const char* server;
  };
  WriteAccount("a.mb/PRF00012.ini", "MailServer=pop.example.org\r\nUserID=twelve.example.org\r\n");
  WriteAccount("a.mb/PRF23456.ini", "UserID=wrong.example.org\r\n");
  const Case cases[] = {
      {"0", "zero.example.org:119"},
      {"12", "twelve.example.org:119"},  // MailServer plays no part
      {"3", ""},                         // no PRF00003.ini
      {"123456", ""},                    // names no profile file
      {"-1", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.currProfile);
    Write("a.mb/Mailbox.ini", std::string("[General]\r\nCurrProfile=") + c.currProfile +
                                  "\r\n[Account]\r\nUserID=zero.example.org\r\n");
    EXPECT_EQ(CurrentProfileServer(DataFolder(), "a.mb/"), c.server);
  }
  EXPECT_EQ(CurrentProfileServer(DataFolder(), "missing.mb/"), "");
  EXPECT_EQ(Servers("missing.mb/"), Keys{});
}

TEST_F(MailboxServersTest, FindsTheLastMailboxInNameOrderThatServesTheServer) {
  WriteNewsProfile("b.mb/Mailbox.ini", "news.example.org");
  WriteNewsProfile("a.mb/Mailbox.ini", "other.example.org");
  WriteNewsProfile("a.mb/PRF00001.ini", "news.example.org");
  WriteNewsProfile("c.mb/Mailbox.ini", "joe@news.example.org:8119");
  const std::pair<const char*, const char*> cases[] = {
      {"news.example.org", "b.mb/"},  // ":119" appended; a.mb serves it too
      {"news.example.org:119", "b.mb/"},
      {"other.example.org", "a.mb/"},
      {"news.example.org:8119", "c.mb/"},
      {"NEWS.example.org", ""},  // compared exactly
      {"", ""},
  };
  for (auto [server, mailbox] : cases) {
    EXPECT_EQ(FindMailboxForServer(DataFolder(), server, kGatewayPort), mailbox) << server;
  }
  // A data folder that does not exist finds no mailbox.
  EXPECT_EQ(FindMailboxForServer(DataFolder() + "missing/", "news.example.org", kGatewayPort), "");
}

}  // namespace
}  // namespace orvane
