// Switching the host to its first news mailbox, and the current address.
#include "plugin/hostfiles/mailbox_select.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "plugin/hostfiles/mail_address.h"
#include "tests/hostfiles/data_folder_fixture.h"

namespace orvane {
namespace {

using Calls = std::vector<std::string>;
// A profile counts as a news account here when its MailServer is localhost and its POP3Port equals
// this port, as kNewsAccount sets.
constexpr int kGatewayPort = 8110;
constexpr const char* kNewsAccount = "MailServer=localhost\r\nPOP3Port=8110\r\n";

class MailboxSelectTest : public hostfiles_test::DataFolderTest {
 protected:
  void SetUp() override {
    DataFolderTest::SetUp();
    host_.dataFolder = DataFolder();
  }
  hostfiles_test::RecordingHost host_;
};

TEST_F(MailboxSelectTest, TheFirstNewsMailboxInNameOrderIsMadeCurrentThenShown) {
  WriteAccount("a.mb/Mailbox.ini", "MailServer=pop.example.org\r\n");
  WriteAccount("c.mb/Mailbox.ini", kNewsAccount);
  WriteAccount("b.mb/PRF00001.ini", kNewsAccount);
  EXPECT_EQ(SelectFirstNewsMailbox(host_.Access(), kGatewayPort), "b.mb/");
  EXPECT_EQ(host_.calls, (Calls{"set b.mb/", "show"}));
}

// A localhost account on port 9110 is not the gateway, so the result is empty and the host gets no
// call at all.
TEST_F(MailboxSelectTest, WithoutANewsMailboxTheHostIsLeftAlone) {
  WriteAccount("a.mb/Mailbox.ini", "MailServer=pop.example.org\r\n");
  WriteAccount("b.mb/Mailbox.ini", "MailServer=localhost\r\nPOP3Port=9110\r\n");
  EXPECT_EQ(SelectFirstNewsMailbox(host_.Access(), kGatewayPort), "");
  EXPECT_EQ(host_.calls, Calls{});
}

// The address is the current profile's own: a profile without one neither
// lends nor takes another profile's.
TEST_F(MailboxSelectTest, TheCurrentMailAddressIsTheCurrentProfilesOwn) {
  // Each case rewrites Mailbox.ini; the PRF files stay the same across cases.
  struct Case {
    const char* mailboxIni;
    const char* address;
  };
  WriteAccount("a.mb/PRF00001.ini", "MailAddress=one@example.org\r\n");
  WriteAccount("a.mb/PRF00002.ini", "YourName=Two\r\n");
  // Without CurrProfile, profile 0 is current and its own address is used. CurrProfile=2 gives an
  // empty address even though Mailbox.ini holds one, and profile 7 has no file.
  const Case cases[] = {
      {"[Account]\r\nMailAddress=zero@example.org\r\n", "zero@example.org"},
      {"[General]\r\nCurrProfile=1\r\n", "one@example.org"},
      {"[General]\r\nCurrProfile=0\r\n", ""},
      {"[General]\r\nCurrProfile=2\r\n[Account]\r\nMailAddress=zero@example.org\r\n", ""},
      {"[General]\r\nCurrProfile=7\r\n", ""},
  };
  host_.currentMailbox = "a.mb/";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mailboxIni);
    Write("a.mb/Mailbox.ini", c.mailboxIni);
    EXPECT_EQ(CurrentMailAddress(host_.Access()), c.address);
  }

  // With no current mailbox there is no profile to read, so the address is empty.
  host_.currentMailbox = "";
  EXPECT_EQ(CurrentMailAddress(host_.Access()), "");
  THostAccess failing = host_.Access();
  // A host callback that throws yields an empty address instead of letting the exception out.
  failing.currentMailbox = []() -> std::string { throw std::runtime_error("host gone"); };
  EXPECT_EQ(CurrentMailAddress(failing), "");
}

}  // namespace
}  // namespace orvane
