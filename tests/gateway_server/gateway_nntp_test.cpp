// The gateway behind a real NNTP session (TOrvaneSock) and the scripted NNTP
// server: a whole poll, and the faults of the NNTP side. In every case the
// host gets a specified reply or a clean close, the gateway keeps serving,
// and the state file keeps every read mark without inventing one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "plugin/gateway/protocol.h"
#include "tests/fixtures/scripted_nntp_server.h"
#include "tests/gateway_server/pop_client.h"

namespace orvane::gateway::testing {
namespace {

namespace fs = std::filesystem;
using orvane::test::ScriptedNntpServer;

// Each test gets its own temporary folder named after the test, a state file seeded with
// comp.test=[1-3]2, four comp.test articles on the scripted server, and a gateway form listening
// on a port chosen when it starts.
class GatewayNntpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("orvane_gwn_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    // The account is host:port of the scripted server, and it must be set before WriteState,
    // because it names the state file's section.
    account_ = "127.0.0.1:" + std::to_string(nntp_.port());
    WriteState("comp.test=[1-3]2\r\n");
    auto& store = nntp_.store();
    store.AddGroup("comp.test");
    for (int i = 1; i <= 4; ++i) {
      store.AddArticle(store.MakeArticle("<a" + std::to_string(i) + "@x>", "comp.test",
                                         "Subject " + std::to_string(i), "Body line\r\n"));
    }
    GatewayFormConfig config;
    config.settings = [] {
      TNewsSettings settings;
      settings.Timeout = 1;  // seconds: a silent server is given up quickly
      return settings;
    };
    // online_ stays false, so every poll here runs offline.
    config.online = [this] { return online_; };
    config.save_credentials = [](const std::string&, const std::string&, const std::string&) {};
    config.state_file_path = [this](const std::string&) { return StatePath(); };
    config.plugin_folder = folder_.string() + "/";
    form_ = std::make_unique<TOrvaneProtocolForm>(std::move(config));
    ASSERT_TRUE(form_->StartServer(0));
  }
  void TearDown() override {
    // The form is destroyed while the NNTP server is still running; the server stops afterwards.
    form_.reset();
    nntp_.Stop();
    fs::remove_all(folder_);
  }
  std::string StatePath() const { return (folder_ / "state.ini").string(); }
  void WriteState(const std::string& entries) {
    // The state file holds one section named by the account, with CR LF line ends and a blank line
    // at the end.
    std::ofstream(StatePath(), std::ios::binary) << "[" << account_ << "]\r\n" << entries << "\r\n";
  }
  std::string ReadState() const {
    std::ifstream in(StatePath(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Opens a POP3 connection and logs in the way the host does, with the account as the USER name.
  std::unique_ptr<PopClient> Poll() {
    auto pop = std::make_unique<PopClient>(form_->ListeningPort());
    EXPECT_EQ(pop->ReadLine(), "+OK Orvane POP-NNTP Gateway Server for V2 ready.");
    EXPECT_EQ(pop->Ask("USER " + account_), "+OK Connecting to NNTP Server");
    EXPECT_EQ(pop->Ask("PASS pw"), "+OK Connected to NNTP Server");
    return pop;
  }
  bool AllClosed() {
    // Polls up to 500 times at 10 ms, about five seconds, for the gateway to close every
    // connection.
    for (int i = 0; i < 500 && form_->ConnectionCount() > 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return form_->ConnectionCount() == 0;
  }

  fs::path folder_;
  ScriptedNntpServer nntp_;
  std::string account_;
  bool online_ = false;
  std::unique_ptr<TOrvaneProtocolForm> form_;
};

TEST_F(GatewayNntpTest, OfflinePollStreamsArticlesAndKeepsUids) {
  std::string uidl;
  // Two polls from the same starting state must give the same UIDL block, so a message's id does
  // not depend on the session.
  for (int poll = 0; poll < 2; ++poll) {
    SCOPED_TRACE(poll);
    // The state is reset before each round, so both polls start from the same marks.
    WriteState("comp.test=[1-3]2\r\n");
    auto pop = Poll();
    EXPECT_EQ(pop->Ask("STAT"), "+OK Make preparations for collecting articles");
    EXPECT_EQ(pop->Ask("LIST"), "+OK Collecting Articles in " + account_);
    const std::string list = pop->ReadBlock();
    EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 4) << list;  // 1, 3, 4 and "."
    EXPECT_EQ(pop->Ask("UIDL"), "+OK UIDL Command Accepted");
    const std::string ids = pop->ReadBlock();
    if (poll == 1) {
      EXPECT_EQ(ids, uidl);
    }
    uidl = ids;
    // Message 2 of the listing is article 3, because article 2 is already marked read.
    EXPECT_TRUE(pop->Ask("RETR 2").starts_with("+OK "));
    const std::string message = pop->ReadBlock();
    EXPECT_NE(message.find("Message-ID: <a3@x>"), std::string::npos) << message;
    EXPECT_NE(message.find("X-Orvane-To: comp.test\n"), std::string::npos);
    EXPECT_NE(message.find("\nBody line\n.\n"), std::string::npos);
    EXPECT_EQ(pop->Ask("DELE 2"), "+OK <a3@x> has been read");
    EXPECT_EQ(pop->Ask("QUIT"), "+OK Bye!");
    ASSERT_TRUE(AllClosed());
    // The LIST widens the bracket to [1-4], and the DELE marks article 3, so the marks become 2-3.
    EXPECT_EQ(ReadState(), "[" + account_ + "]\r\ncomp.test=[1-4]2-3\r\n\r\n");
  }
}

// Each case scripts a fresh NNTP connection up to GROUP, then a fault. Every case must end with a
// closed POP3 connection, a state file that follows the rule below, and a gateway that still
// serves the next poll.
TEST_F(GatewayNntpTest, NntpFaultsEndCleanlyAndLoseNoReadMark) {
  struct Case {
    const char* name;
    std::function<void(orvane::test::NntpScript&)> after_group;  // script after GROUP
    const char* retr;                                            // command after LIST ("" for none)
  };
  const Case cases[] = {
      {"server closes during XOVER",
       [](orvane::test::NntpScript& s) {
         // The overview stops after one line with no closing "." before the server hangs up.
         s.ExpectPrefix("XOVER").Lines({"224 overview", "1\tS\tf\td\t<a1@x>\t\t10\t1\t"}).Close();
       },
       ""},
      {"server silent after XOVER",
       [](orvane::test::NntpScript& s) { s.ExpectPrefix("XOVER").Line("224 overview"); }, ""},
      {"server closes during an ARTICLE body",
       [](orvane::test::NntpScript& s) {
         s.ExpectPrefix("XOVER")
             .Lines({"224 overview", "4\tS\tf\td\t<a4@x>\t\t10\t1\t", "."})
             .ExpectPrefix("ARTICLE")
             .Send("220 4 <a4@x>\r\nSubject: S\r\nMessage-ID: <a4@x>\r\n\r\nfirst half")
             .Close();
       },
       "RETR 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteState("comp.test=[1-3]2\r\n");
    auto& script = nntp_.AddConnection()
                       .Line("200 scripted ready")
                       .On("MODE READER", "200 reader")
                       .On("GROUP comp.test", "211 4 1 4 comp.test");
    c.after_group(script);
    auto pop = Poll();
    pop->Send("LIST");
    EXPECT_EQ(pop->ReadLine(), "+OK Collecting Articles in " + account_);
    std::string last = pop->ReadBlock();
    // retr is "" for the cases that stop after LIST, and *c.retr is then false.
    if (*c.retr) {
      // The listed size is the overview's byte count of 10 plus a fixed overhead that grows with
      // the length of the account name.
      EXPECT_EQ(last, "1 " + std::to_string(10 + 17 + account_.size() + 2 + 22 + 2) + "\n.\n");
      pop->Send(c.retr);
      EXPECT_TRUE(pop->ReadLine().starts_with("+OK "));
      last = pop->ReadBlock();
      // The cut-short article never ends with "." : the host cannot store it as whole.
      EXPECT_TRUE(last.ends_with("<closed>\n")) << last;
    } else {
      // Either the LIST error reaches the host before the close, or only the close does.
      EXPECT_TRUE(last.ends_with("-ERR Cannot collect articles\n<closed>\n") ||
                  last.ends_with("<closed>\n"))
          << last;
    }
    ASSERT_TRUE(AllClosed());
    const std::string state = ReadState();
    // A completed LIST records the bounds (1 to 3, absent from the overview,
    // count as read); a failed one changes nothing.
    EXPECT_EQ(state,
              "[" + account_ + "]\r\ncomp.test=" + (*c.retr ? "[1-4]1-3" : "[1-3]2") + "\r\n\r\n");
    // The gateway keeps serving (the next connection is in reader mode).
    auto next = Poll();
    EXPECT_EQ(next->Ask("QUIT"), "+OK Bye!");
    ASSERT_TRUE(AllClosed());
  }
}

}  // namespace
}  // namespace orvane::gateway::testing
