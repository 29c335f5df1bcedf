// The POP3 dialogue of one connection against a scripted NNTP session.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "plugin/gateway/pop_server_client.h"
#include "plugin/settings/mymemini.h"
#include "tests/gateway_server/fake_gateway.h"

namespace orvane::gateway::testing {
namespace {

namespace fs = std::filesystem;

// Drives a TPopServerClient by feeding it lines directly. FakeTransport takes the replies,
// FakeHost gives the state file paths and records stored logins, and the sessions read script_.
class PopDialogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random seed and the test name keep folders apart between runs and between tests.
    folder_ = fs::temp_directory_path() /
              ("orvane_pop_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    host_ = std::make_unique<FakeHost>(folder_);
    script_ = std::make_shared<NntpScript>();
    script_->replies["GROUP comp.test"] = {"211 3 1 3 comp.test", {}};
    // Only articles 1 and 3 are listed, so POP message 2 is article 3.
    script_->replies["XOVER 1-3"] = {
        "224 overview",
        {"1\tFirst\ta@x\tdate1\t<m1@x>\t\t100\t5\tXref: srv comp.test:1",
         "3\tThird\tc@x\tdate3\t<m3@x>\t\t300\t7\tXref: srv comp.test:3", "."}};
    WriteState("[srv:119]\r\ncomp.test=\r\n\r\n");
    client_ = NewClient(transport_);
  }
  void TearDown() override {
    client_.reset();
    fs::remove_all(folder_);
  }

  // The factory shares script_, so later changes to the replies reach every client made here.
  std::unique_ptr<TPopServerClient> NewClient(FakeTransport& transport) {
    auto script = script_;
    return std::make_unique<TPopServerClient>(
        *host_, transport,
        [script](int, std::function<void(const std::string&)>, std::function<void()> dropped) {
          return std::make_unique<FakeNntpSession>(script, std::move(dropped));
        });
  }
  std::string StatePath() const { return host_->StateFilePath("srv:119"); }
  void WriteState(const std::string& text) { std::ofstream(StatePath(), std::ios::binary) << text; }
  std::string ReadState() const {
    std::ifstream in(StatePath(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Sends a line and returns the reply bytes.
  std::string Say(const std::string& line, FakeTransport& transport) {
    // Lines come with CR LF, as they would from the socket.
    client_for(transport).HandleLine(line + "\r\n");
    return transport.Take();
  }
  std::string Say(const std::string& line) { return Say(line, transport_); }
  TPopServerClient& client_for(FakeTransport& transport) {
    // Any transport other than transport_ goes to other_, which the test must have made first.
    return &transport == &transport_ ? *client_ : *other_;
  }
  void Login() {
    ASSERT_EQ(Say("USER srv"), "+OK Connecting to NNTP Server\r\n");
    ASSERT_EQ(Say("PASS pw"), "+OK Connected to NNTP Server\r\n");
  }

  fs::path folder_;
  std::unique_ptr<FakeHost> host_;
  std::shared_ptr<NntpScript> script_;
  FakeTransport transport_;
  std::unique_ptr<TPopServerClient> client_;
  FakeTransport other_transport_;
  std::unique_ptr<TPopServerClient> other_;
};

TEST_F(PopDialogueTest, RepliesBeforeLogin) {
  client_->Greet();
  EXPECT_EQ(transport_.Take(), "+OK Orvane POP-NNTP Gateway Server for V2 ready.\r\n");
  // Before PASS no account state is open, so commands that need it say they cannot access it; the
  // connection stays open through all of these.
  const std::pair<const char*, const char*> cases[] = {
      {"STAT", "-ERR Cannot access Orvane.ini\r\n"},
      {"LIST", "-ERR Cannot access Orvane.ini\r\n"},
      {"RETR 1", "-ERR Cannot access Orvane.ini\r\n"},
      {"TOP 1 0", "-ERR Cannot access Orvane.ini\r\n"},
      {"NOOP", "-ERR\r\n"},
      {"", "-ERR\r\n"},
      {"USER @:119", "-ERR Please Set News Server Name\r\n"},
      {"USER srv", "+OK Connecting to NNTP Server\r\n"},
  };
  for (const auto& [line, reply] : cases) EXPECT_EQ(Say(line), reply) << line;
  EXPECT_TRUE(transport_.Connected());
}

TEST_F(PopDialogueTest, PassBeforeUserAnswersErrAndCloses) {
  // PASS without USER gets -ERR and ends the connection.
  EXPECT_EQ(Say("PASS pw"), "-ERR\r\n");
  EXPECT_FALSE(transport_.Connected());
}

TEST_F(PopDialogueTest, FailedLoginClosesWithoutReplyButStoresTheLogin) {
  script_->login_ok = false;
  // joe@srv gives user joe on host srv; the login is stored as srv:119|joe|pw even though it
  // failed.
  Say("USER joe@srv");
  EXPECT_EQ(Say("PASS pw"), "");
  EXPECT_FALSE(transport_.Connected());
  EXPECT_EQ(host_->credentials, (std::vector<std::string>{"srv:119|joe|pw"}));
}

TEST_F(PopDialogueTest, PollListsRetrievesMarksReadAndSavesOnQuit) {
  Login();
  EXPECT_EQ(Say("STAT"), "+OK Make preparations for collecting articles\r\n");
  // Each routing header plus its CR LF: 24+2 and 22+2, so 50 bytes are added to each size, giving
  // 150 and 350.
  const std::string routing = std::to_string(std::string("X-Orvane-Server: srv:119").size() + 2 +
                                             std::string("X-Orvane-To: comp.test").size() + 2);
  EXPECT_EQ(Say("LIST"), "+OK Collecting Articles in srv:119\r\n1 " +
                             std::to_string(100 + std::stoi(routing)) + "\r\n2 " +
                             std::to_string(300 + std::stoi(routing)) + "\r\n.\r\n");
  // abc is read as 0. Messages 3 and 9 do not exist. TOP 3 10 is refused as unsupported before the
  // message number is checked. DELE 2 marks article 3.
  const std::pair<const char*, const char*> cases[] = {
      {"RETR abc", "-ERR Cannot find UIDL No.0\r\n"},
      {"RETR 3", "-ERR Cannot find UIDL No.3\r\n"},
      {"DELE 9", "-ERR Cannot find UIDL No.9\r\n"},
      {"UIDL 0", "-ERR Cannot find UIDL No.0\r\n"},
      {"TOP 3 10", "-ERR Cannot support TOP 3 10\r\n"},
      {"TOP 0 0", "-ERR Cannot find TOP 0\r\n"},
      {"TOP 1", "-ERR Cannot support TOP 1\r\n"},
      {"DELE 2", "+OK <m3@x> has been read\r\n"},
  };
  for (const auto& [line, reply] : cases) EXPECT_EQ(Say(line), reply) << line;

  const std::string uidl = Say("UIDL");
  EXPECT_TRUE(uidl.starts_with("+OK UIDL Command Accepted\r\n1 ")) << uidl;
  EXPECT_TRUE(uidl.ends_with("\r\n.\r\n"));
  // The hex digits in each UIDL are lower case: no A-F appears after the first line.
  EXPECT_EQ(uidl.find_first_of("ABCDEF", uidl.find("\r\n")), std::string::npos);  // lower case

  const std::string top = Say("TOP 1 0");
  const auto header = top.find("\r\n") + 2;
  // The octet count covers every byte after the +OK line, ".\r\n" included.
  EXPECT_EQ(top.substr(0, header), "+OK " + std::to_string(top.size() - header) + " octets\r\n");
  EXPECT_NE(top.find("X-Orvane-To: comp.test\r\n\r\n.\r\n"), std::string::npos);

  const std::string retr = Say("RETR 1");  // online: header-only, no NNTP traffic
  EXPECT_NE(retr.find("X-Orvane-Status: 0\r\n"), std::string::npos);
  EXPECT_TRUE(retr.ends_with("\r\n.\r\n"));

  EXPECT_EQ(Say("QUIT"), "+OK Bye!\r\n");
  EXPECT_FALSE(transport_.Connected());
  EXPECT_EQ(ReadState(), "[srv:119]\r\ncomp.test=[1-3]2-3\r\n\r\n");
  // QUIT is passed on to the NNTP session as well.
  EXPECT_EQ(script_->commands.back(), "QUIT");
}

TEST_F(PopDialogueTest, HangUpWithoutQuitStillSavesTheState) {
  Login();
  Say("LIST");
  Say("DELE 1");
  transport_.HangUp();
  // HangUp with no QUIT still writes the marks, with the 1 from DELE 1 showing in 1-2.
  client_->HangUp();
  EXPECT_EQ(ReadState(), "[srv:119]\r\ncomp.test=[1-3]1-2\r\n\r\n");
}

TEST_F(PopDialogueTest, NntpFailuresDuringListKeepMarksAndEndTheConnection) {
  struct Case {
    const char* name;
    ScriptedReply xover;
  };
  const Case cases[] = {
      {"no reply to XOVER", {"", {}}},
      {"server closes during XOVER", {"224 overview", {"1\tFirst\ta\td\t<m1@x>\t\t1\t1\t"}, true}},
      {"server silent after the reply", {"224 overview", {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a mark on article 2 and must leave it unchanged.
    WriteState("[srv:119]\r\ncomp.test=[1-3]2\r\n\r\n");
    FakeTransport transport;
    other_ = NewClient(transport);
    script_->replies["XOVER 1-3"] = c.xover;
    // Both XOVER ranges are scripted, so the failure happens whichever range the client asks for.
    script_->replies["XOVER 1"] = c.xover;
    Say("USER srv", transport);
    ASSERT_EQ(Say("PASS pw", transport), "+OK Connected to NNTP Server\r\n");
    const std::string list = Say("LIST", transport);
    EXPECT_TRUE(list.starts_with("+OK Collecting Articles in srv:119\r\n"));
    EXPECT_TRUE(list.ends_with("-ERR Cannot collect articles\r\n")) << list;
    EXPECT_FALSE(transport.Connected());  // the NNTP session is gone
    other_.reset();
    // A failed collection adds no bracket part and no new marks.
    EXPECT_EQ(ReadState(), "[srv:119]\r\ncomp.test=[1-3]2\r\n\r\n");
  }
}

TEST_F(PopDialogueTest, SecondPollOfTheSameAccountIsRefused) {
  Login();
  other_ = NewClient(other_transport_);
  Say("USER srv", other_transport_);
  // Same account as client_, which is still logged in: refused, but this connection stays open.
  EXPECT_EQ(Say("PASS pw", other_transport_), "-ERR already connected\r\n");
  EXPECT_TRUE(other_transport_.Connected());
}

// The host may poll again as soon as it has read "+OK Bye!", before the ended
// connection has wound down: the NNTP host is free by then.
TEST_F(PopDialogueTest, APollRightAfterQuitIsServed) {
  Login();
  EXPECT_EQ(Say("QUIT"), "+OK Bye!\r\n");
  other_ = NewClient(other_transport_);
  Say("USER srv", other_transport_);
  EXPECT_EQ(Say("PASS pw", other_transport_), "+OK Connected to NNTP Server\r\n");
  client_->HangUp();  // the ended connection's wind-down leaves the new poll its host
  // other_ keeps the srv host after client_ has wound down.
  EXPECT_TRUE(host_->NntpHostInUseByOther(client_.get(), "srv"));
}

TEST_F(PopDialogueTest, StateFileHeldElsewhereAnswersLockedBusyAndIsNotWritten) {
  {
    TMyMemIniFile holder(StatePath());  // e.g. the group book has the file open
    Say("USER srv");
    // While the file is held, PASS answers Locked Busy and closes the connection.
    EXPECT_EQ(Say("PASS pw"), "-ERR Locked Busy!\r\n");
    EXPECT_FALSE(transport_.Connected());
    client_->HangUp();
  }
  // Once holder is gone, the file still has its first text.
  EXPECT_EQ(ReadState(), "[srv:119]\r\ncomp.test=\r\n\r\n");
  // The file is free again: the next poll gets it.
  FakeTransport transport;
  other_ = NewClient(transport);
  Say("USER srv", transport);
  EXPECT_EQ(Say("PASS pw", transport), "+OK Connected to NNTP Server\r\n");
  other_.reset();
}

}  // namespace
}  // namespace orvane::gateway::testing
