// The values of a news account being created: what a link pre-fills, the
// server text and POP3 user name they give, the port rule, and the offers
// read from the existing mailboxes.
#include "plugin/hostfiles/newaccount.h"

#include <gtest/gtest.h>

#include "tests/hostfiles/data_folder_fixture.h"

namespace orvane::hostfiles_test {
namespace {

TEST(NewAccountValues, LinkTargetPrefillsServerPortAndPendingTargets) {
  struct Case {
    const char* target;
    const char* server;
    const char* port;
    const char* pending;
  };
  const Case cases[] = {
      {"", "", "", ""},
      {"news.example.org", "news.example.org", "", ""},
      {"127.0.0.1:8119/orvane.test.b", "127.0.0.1", "8119", "orvane.test.b"},
      {"h:8119/a.b/<x@y>", "h", "8119", "a.b/<x@y>"},
      // The targets begin at the first "/", even with a ":" after it.
      {"h/a:b", "h", "", "a:b"},
  };
  for (const Case& c : cases) {
    const TAccountTarget t = SplitAccountTarget(c.target);
    EXPECT_EQ(t.server, c.server) << c.target;
    EXPECT_EQ(t.port, c.port) << c.target;
    EXPECT_EQ(t.pending, c.pending) << c.target;
  }
}

TEST(NewAccountValues, ServerTextAndPopUserName) {
  struct Case {
    const char* server;
    const char* port;
    const char* user;
    const char* popUser;
  };
  const Case cases[] = {
      {"h", "119", "", "h"},        // the default port is not written
      {"h", "8119", "", "h:8119"},  // any other is
      {"h", "0119", "", "h:0119"},  // compared as text
      {"h", "8119", "joe", "joe@h:8119"},
      {"h", "119", "joe@isp", "\"joe@isp\"@h"},  // a user with "@" is quoted
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AccountPopUserName(AccountServerText(c.server, c.port), c.user), c.popUser)
        << c.server << " " << c.port << " " << c.user;
  }
}

TEST(NewAccountValues, PortThatIsNoIntegerBecomesDefault) {
  EXPECT_EQ(CheckedPortText("8119"), "8119");
  EXPECT_EQ(CheckedPortText("-1"), "-1");  // no range check
  EXPECT_EQ(CheckedPortText("abc"), "119");
  EXPECT_EQ(CheckedPortText(""), "119");
  EXPECT_EQ(CheckedPortText("81 19"), "119");
  EXPECT_EQ(CheckedPortText("99999999999999999999"), "119");
}

class AccountOffersTest : public DataFolderTest {};

TEST_F(AccountOffersTest, EveryProfileOfferedOnceWithoutEmptyValues) {
  WriteAccount("a.mb/Mailbox.ini", "YourName=Ann\r\nMailAddress=ann@x\r\nSMTPServer=smtp.x\r\n");
  WriteAccount("a.mb/PRF00001.ini", "YourName=\r\nMailAddress=ann@y\r\nSMTPServer=smtp.x\r\n");
  WriteAccount("b.mb/Mailbox.ini", "YourName=ann\r\nSMTPServer=SMTP.X\r\n");
  Write("notamailbox/Mailbox.ini", "[Account]\r\nYourName=Nobody\r\n");
  const TAccountOffers offers = ReadAccountOffers(DataFolder());
  EXPECT_EQ(offers.names, (std::vector<std::string>{"Ann", "ann"}));
  EXPECT_EQ(offers.addresses, (std::vector<std::string>{"ann@x", "ann@y"}));
  EXPECT_EQ(offers.smtp, (std::vector<std::string>{"smtp.x", "SMTP.X"}));
}

TEST_F(AccountOffersTest, NoMailboxesOfferNothing) {
  const TAccountOffers offers = ReadAccountOffers(DataFolder());
  EXPECT_TRUE(offers.names.empty());
  EXPECT_TRUE(offers.smtp.empty());
}

}  // namespace
}  // namespace orvane::hostfiles_test
