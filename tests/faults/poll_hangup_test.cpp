// The mail client hangs up at every command of a poll, before or right after
// sending it: the gateway saves a state file that reads and holds the old
// marks or the new ones (never a lost or an invented one), leaves no
// temporary file, and serves the next poll.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "plugin/gateway/protocol.h"
#include "plugin/settings/mymemini.h"
#include "tests/fixtures/scripted_nntp_server.h"
#include "tests/gateway_server/pop_client.h"

namespace orvane::gateway::testing {
namespace {

namespace fs = std::filesystem;
using orvane::test::ScriptedNntpServer;

class PollHangUpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / "orvane_poll_hangup";
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    account_ = "127.0.0.1:" + std::to_string(nntp_.port());
    auto& store = nntp_.store();
    store.AddGroup("comp.test");
    for (int i = 1; i <= 4; ++i) {
      store.AddArticle(store.MakeArticle("<a" + std::to_string(i) + "@x>", "comp.test",
                                         "Subject " + std::to_string(i), "Body line\r\n"));
    }
    GatewayFormConfig config;
    config.settings = [] {
      TNewsSettings settings;
      settings.Timeout = 2;
      return settings;
    };
    config.online = [] { return false; };
    config.save_credentials = [](const std::string&, const std::string&, const std::string&) {};
    config.state_file_path = [this](const std::string&) { return StatePath(); };
    config.plugin_folder = folder_.string() + "/";
    form_ = std::make_unique<TOrvaneProtocolForm>(std::move(config));
    ASSERT_TRUE(form_->StartServer(0));
  }
  void TearDown() override {
    form_.reset();
    nntp_.Stop();
    fs::remove_all(folder_);
  }
  std::string StatePath() const { return (folder_ / "state.ini").string(); }
  bool AllClosed() {
    for (int i = 0; i < 500 && form_->ConnectionCount() > 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return form_->ConnectionCount() == 0;
  }

  fs::path folder_;
  ScriptedNntpServer nntp_;
  std::string account_;
  std::unique_ptr<TOrvaneProtocolForm> form_;
};

TEST_F(PollHangUpTest, EveryCommandCutShortKeepsTheMarks) {
  const std::vector<std::string> commands = {"USER " + account_, "PASS pw", "STAT", "LIST", "UIDL",
                                             "RETR 2",           "DELE 2",  "QUIT"};
  for (std::size_t cut = 0; cut < commands.size(); ++cut) {
    for (const bool waitForReply : {false, true}) {
      SCOPED_TRACE(commands[cut] + (waitForReply ? " answered" : " unanswered"));
      std::ofstream(StatePath(), std::ios::binary)
          << "[" << account_ << "]\r\ncomp.test=[1-3]2\r\n\r\n";
      {
        PopClient pop(form_->ListeningPort());
        ASSERT_EQ(pop.ReadLine().substr(0, 3), "+OK");
        for (std::size_t i = 0; i <= cut; ++i) {
          pop.Send(commands[i]);
          if (i == cut && !waitForReply) break;
          const std::string reply = pop.ReadLine();
          ASSERT_EQ(reply.substr(0, 3), "+OK") << commands[i];
          if (commands[i] == "LIST" || commands[i] == "UIDL" || commands[i] == "RETR 2") {
            pop.ReadBlock();
          }
        }
      }  // hangs up
      ASSERT_TRUE(AllClosed());

      // Old marks ("2", bounds 1-3), or the bounds of the listing (1-4),
      // and article 3 (message 2) only once its DELE went out.
      const bool deleSent = cut >= 6;
      const std::string value = TMyMemIniFile(StatePath()).ReadString(account_, "comp.test");
      std::set<std::string> allowed = {"[1-3]2", "[1-4]2"};
      if (deleSent) allowed.insert({"[1-3]2-3", "[1-4]2-3"});
      EXPECT_TRUE(allowed.contains(value)) << value;
      for (const auto& entry : fs::directory_iterator(folder_)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "state.ini" || name.ends_with(".group")) << "left behind: " << name;
      }

      // The next poll works and lists what is still unread.
      PopClient next(form_->ListeningPort());
      ASSERT_EQ(next.ReadLine().substr(0, 3), "+OK");
      EXPECT_EQ(next.Ask("USER " + account_), "+OK Connecting to NNTP Server");
      EXPECT_EQ(next.Ask("PASS pw"), "+OK Connected to NNTP Server");
      EXPECT_EQ(next.Ask("LIST"), "+OK Collecting Articles in " + account_);
      const std::string list = next.ReadBlock();
      const auto unread = value.ends_with("2-3") ? 2 : 3;  // 1, 4 and perhaps 3
      EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), unread + 1) << list;
      EXPECT_EQ(next.Ask("QUIT"), "+OK Bye!");
      ASSERT_TRUE(AllClosed());
    }
  }
}

}  // namespace
}  // namespace orvane::gateway::testing
