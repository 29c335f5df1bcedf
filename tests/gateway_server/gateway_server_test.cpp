// The gateway form end to end over TCP: listening, several connections at
// once, hang-ups and oversized lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/atom.h"
#include "platform/message_box.h"
#include "platform/message_queue.h"
#include "platform/tcp_listener.h"
#include "platform/window.h"
#include "plugin/gateway/protocol.h"
#include "plugin/strings/orvanestrings.h"
#include "plugin/strings/unique_message.h"
#include "tests/gateway_server/fake_gateway.h"
#include "tests/gateway_server/pop_client.h"

namespace orvane::gateway::testing {
namespace {

namespace fs = std::filesystem;

// Runs a real gateway form on a loopback port that the system picks. Fake NNTP sessions read their
// replies from script_, state files go in a folder for each test, and a hidden window collects the
// notices the form sends to its main window.
class GatewayServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder is named after the test so tests never share state files; anything left from an
    // earlier run is removed before the folder is made again.
    folder_ = fs::temp_directory_path() /
              ("orvane_gw_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    script_ = std::make_shared<NntpScript>();
    script_->replies["GROUP comp.test"] = {"211 3 1 3 comp.test", {}};
    // Two overview lines for a group of three: articles 1 and 2, sizes 100 and 200, with "."
    // ending the reply. On srv:119 the reported sizes are 50 bytes larger, 150 and 250.
    script_->replies["XOVER 1-3"] = {"224 overview",
                                     {"1\tFirst\ta@x\tdate1\t<m1@x>\t\t100\t5\t",
                                      "2\tSecond\tb@x\tdate2\t<m2@x>\t\t200\t6\t", "."}};
    // One group with no read marks for each account the tests log into; the name matches what
    // state_file_path makes of "host:119".
    for (const char* host : {"srv", "slow"}) {
      std::ofstream(StatePath(host), std::ios::binary)
          << "[" << host << ":119]\r\ncomp.test=\r\n\r\n";
    }
    notices_window_ = plat::CreateWindow(
        "TestMainWindow", 0,
        [this](plat::WindowHandle, std::uint32_t msg, plat::WParam wParam, plat::LParam lParam) {
          // Only the registered unique message is handled. Status text comes as a global atom in
          // wParam: its name is copied and the atom deleted, so the live atom count returns to
          // where it was.
          if (msg != plat::RegisterWindowMessage(unique_message::kName)) return plat::LResult{0};
          if (lParam == unique_message::kStatusText) {
            notices_.push_back(plat::GlobalGetAtomName(static_cast<plat::Atom>(wParam)));
            plat::GlobalDeleteAtom(static_cast<plat::Atom>(wParam));
          } else if (wParam == unique_message::AsWParam(unique_message::kSockWorker)) {
            power_notices_.push_back(lParam);
          }
          return plat::LResult{0};
        });
    GatewayFormConfig config;
    config.plugin_main_window = notices_window_;
    // A copy of settings_ is taken on each call from connection threads, so a test may change
    // settings_ only before it connects.
    config.settings = [this] { return settings_; };
    config.online = [] { return true; };
    config.save_credentials = [](const std::string&, const std::string&, const std::string&) {};
    config.state_file_path = [this](const std::string& key) {
      std::string name = key;
      // A key such as "srv:119" loses its colon and becomes Orvane_srv119.ini, the same path
      // StatePath builds.
      std::erase(name, ':');
      return (folder_ / ("Orvane_" + name + ".ini")).string();
    };
    config.plugin_folder = folder_.string() + "/";
    auto script = script_;
    // The script pointer is copied, so every session shares one NntpScript and sees replies and
    // hooks that a test sets after SetUp. Only the dropped callback reaches the fake session.
    config.session_factory = [script](int, std::function<void(const std::string&)>,
                                      std::function<void()> dropped) {
      return std::make_unique<FakeNntpSession>(script, std::move(dropped));
    };
    form_ = std::make_unique<TOrvaneProtocolForm>(std::move(config));
    // Port 0 lets the system choose a free port; ListeningPort then reports the port that was
    // taken.
    ASSERT_TRUE(form_->StartServer(0));
    port_ = form_->ListeningPort();
  }
  void TearDown() override {
    // The form is destroyed first: it sends to notices_window_, and its connections write state
    // files in folder_.
    form_.reset();
    plat::DestroyWindow(notices_window_);
    fs::remove_all(folder_);
  }
  std::string StatePath(const std::string& host) const {
    return (folder_ / ("Orvane_" + host + "119.ini")).string();
  }
  std::string ReadState(const std::string& host) const {
    std::ifstream in(StatePath(host), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Waits (without spinning hard) until the form has no connection left.
  bool AllClosed() {
    // At most 500 rounds of 10 ms, so about five seconds, before it gives up.
    for (int i = 0; i < 500 && form_->ConnectionCount() > 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return form_->ConnectionCount() == 0;
  }
  void Login(PopClient& pop, const std::string& host) {
    // An ASSERT failure here returns only from this helper, so callers should check the result
    // before they go on.
    ASSERT_EQ(pop.ReadLine(), "+OK Orvane POP-NNTP Gateway Server for V2 ready.");
    ASSERT_EQ(pop.Ask("USER " + host), "+OK Connecting to NNTP Server");
    ASSERT_EQ(pop.Ask("PASS pw"), "+OK Connected to NNTP Server");
  }

  fs::path folder_;
  std::shared_ptr<NntpScript> script_;
  TNewsSettings settings_;  // read by connection threads: set before connecting
  plat::WindowHandle notices_window_ = 0;
  std::vector<std::string> notices_;
  std::vector<plat::LParam> power_notices_;  // lParam of each power notice (wParam -4)
  std::unique_ptr<TOrvaneProtocolForm> form_;
  int port_ = 0;
};

TEST_F(GatewayServerTest, ServesAPollAndLogsTheConnection) {
  PopClient pop(port_);
  ASSERT_TRUE(pop.Connected());
  Login(pop, "srv");
  // The backspace erases the X, so the server reads STAT.
  EXPECT_EQ(pop.Ask("STAX\bT"), "+OK Make preparations for collecting articles");  // line editing
  EXPECT_EQ(pop.Ask("LIST"), "+OK Collecting Articles in srv:119");
  EXPECT_EQ(pop.ReadBlock(), "1 150\n2 250\n.\n");
  EXPECT_EQ(pop.Ask("DELE 1"), "+OK <m1@x> has been read");
  EXPECT_EQ(pop.Ask("QUIT"), "+OK Bye!");
  EXPECT_EQ(pop.ReadLine(), "<closed>");
  ASSERT_TRUE(AllClosed());
  // The bracket holds the collected range 1-3, and the 1 after it is the article that DELE 1
  // marked.
  EXPECT_EQ(ReadState("srv"), "[srv:119]\r\ncomp.test=[1-3]1\r\n\r\n");
  std::vector<std::string> log;
  form_->CopyLog(log);
  ASSERT_FALSE(log.empty());
  EXPECT_TRUE(log.front().starts_with(">>> ")) << log.front();
}

// One notice per overview line would exhaust the 16 384-entry atom table on
// a large group; the host sees a few, and the final count.
TEST_F(GatewayServerTest, ProgressOfALargeGroupIsAFewNoticesEndingWithTheCount) {
  std::vector<std::string> overview;
  // 20000 overview lines give 20000 progress steps, more than the atom table could hold if each
  // one became a notice.
  for (int i = 1; i <= 20000; ++i) {
    overview.push_back(std::to_string(i) + "\tS\tf\td\t<m" + std::to_string(i) + "@x>\t\t1\t1\t");
  }
  overview.push_back(".");
  script_->replies["GROUP comp.test"] = {"211 20000 1 20000 comp.test", {}};
  script_->replies["XOVER 1-20000"] = {"224 overview", overview};
  settings_.Expire = 0;  // every article of the group
  // This count shows afterwards that every notice atom was freed by the window.
  const int atoms_before = plat::LiveAtomCount();
  PopClient pop(port_);
  Login(pop, "srv");
  const auto start = std::chrono::steady_clock::now();
  pop.Send("LIST");
  std::string line;
  int count = 0;
  while ((line = pop.ReadLine()) != "." && line != "<closed>" && line != "<timeout>") ++count;
  // The +OK line plus one line for each article.
  EXPECT_EQ(count, 1 + 20000);
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start)
          .count();
  EXPECT_EQ(pop.Ask("QUIT"), "+OK Bye!");
  ASSERT_TRUE(AllClosed());
  // Lets the window handle the notices still waiting in its queue.
  plat::ProcessMessages();
  ASSERT_FALSE(notices_.empty());
  // At most four a second, plus the first and the final count.
  EXPECT_LE(notices_.size(), static_cast<std::size_t>(4 * (seconds + 1) + 2)) << notices_.size();
  EXPECT_EQ(notices_.back(), "+OK Collecting Articles in srv:119 comp.test 20000 found");
  EXPECT_EQ(plat::LiveAtomCount(), atoms_before);
}

TEST_F(GatewayServerTest, ALongListDoesNotStallAnotherConnection) {
  std::mutex mutex;
  std::condition_variable cv;
  bool held = false, release = false;
  // Parks the slow account's overview read until release is set, and sets held so the test knows
  // it is parked there.
  script_->before_read = [&](const std::string& host) {
    if (host != "slow") return;
    std::unique_lock<std::mutex> lock(mutex);
    held = true;
    cv.notify_all();
    cv.wait(lock, [&] { return release; });
  };
  PopClient slow(port_);
  Login(slow, "slow");
  slow.Send("LIST");
  // The +OK line comes before the overview read, so it arrives before the hook blocks.
  EXPECT_EQ(slow.ReadLine(), "+OK Collecting Articles in slow:119");
  {
    std::unique_lock<std::mutex> lock(mutex);
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(5), [&] { return held; }));
  }
  // The slow collection is held inside its overview read; another poll goes on.
  PopClient fast(port_);
  Login(fast, "srv");
  EXPECT_EQ(fast.Ask("LIST"), "+OK Collecting Articles in srv:119");
  EXPECT_EQ(fast.ReadBlock(), "1 150\n2 250\n.\n");
  EXPECT_EQ(fast.Ask("QUIT"), "+OK Bye!");
  {
    std::lock_guard<std::mutex> lock(mutex);
    release = true;
  }
  cv.notify_all();
  // slow:119 is one byte longer than srv:119, so the routing bytes are 51: sizes 151 and 251.
  EXPECT_EQ(slow.ReadBlock(), "1 151\n2 251\n.\n");
  EXPECT_EQ(slow.Ask("QUIT"), "+OK Bye!");
}

TEST_F(GatewayServerTest, HangUpInTheMiddleOfListSavesTheStateFile) {
  std::mutex mutex;
  std::condition_variable cv;
  int reads = 0;
  bool release = false;
  script_->before_read = [&](const std::string&) {
    std::unique_lock<std::mutex> lock(mutex);
    // The second read waits until release, so the test can hang up while the collection is still
    // running.
    if (++reads == 2) {  // after the first overview line
      cv.notify_all();
      cv.wait(lock, [&] { return release; });
    }
  };
  {
    PopClient pop(port_);
    Login(pop, "srv");
    pop.Send("LIST");
    EXPECT_EQ(pop.ReadLine(), "+OK Collecting Articles in srv:119");
    EXPECT_EQ(pop.ReadLine(), "1 150");
    std::unique_lock<std::mutex> lock(mutex);
    // pop stays alive until the server is parked, so the hang-up at the closing brace comes in the
    // middle of LIST.
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(5), [&] { return reads >= 2; }));
  }  // the host hangs up
  {
    std::lock_guard<std::mutex> lock(mutex);
    release = true;
  }
  cv.notify_all();
  ASSERT_TRUE(AllClosed());
  // The collection did not complete: no bracket part, no invented read mark.
  EXPECT_EQ(ReadState("srv"), "[srv:119]\r\ncomp.test=\r\n\r\n");
  // The gateway keeps serving.
  PopClient next(port_);
  Login(next, "srv");
  EXPECT_EQ(next.Ask("QUIT"), "+OK Bye!");
}

TEST_F(GatewayServerTest, OversizedLineIsRefusedAndTheGatewayGoesOn) {
  PopClient pop(port_);
  Login(pop, "srv");
  // No LIST has been done yet, so no message numbers exist.
  EXPECT_EQ(pop.Ask("DELE 1"), "-ERR Cannot find UIDL No.1");
  // For a 70000-byte line the reply is a bare -ERR, and then the connection closes.
  pop.Send("USER " + std::string(70000, 'x'));
  EXPECT_EQ(pop.ReadLine(), "-ERR");
  EXPECT_EQ(pop.ReadLine(), "<closed>");
  ASSERT_TRUE(AllClosed());
  EXPECT_EQ(ReadState("srv"), "[srv:119]\r\ncomp.test=\r\n\r\n");
  PopClient next(port_);
  Login(next, "srv");
}

TEST_F(GatewayServerTest, StartServerOnATakenPortShowsTheMessage) {
  plat::net::TcpListener other;
  // This listener takes a free port so that StartServer finds that port in use.
  ASSERT_EQ(other.Listen("127.0.0.1", 0), 0);
  // Clears earlier boxes so that only the box for this failure is counted.
  plat::ClearShownMessageBoxes();
  EXPECT_FALSE(form_->StartServer(other.Port()));
  const auto boxes = plat::ShownMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, LoadStr(kCaptionError));
  EXPECT_NE(boxes[0].text.find(std::to_string(other.Port())), std::string::npos);
  EXPECT_EQ(boxes[0].flags, plat::kMbIconExclamation);
  // After the failure the form listens nowhere, not even on the port_ it had from SetUp.
  EXPECT_EQ(form_->ListeningPort(), 0);
  // The start message of the gateway thread listens again.
  const auto msg = plat::RegisterWindowMessage(unique_message::kName);
  other.Close();
  // The port goes in wParam; SendMessage returns only after the form has handled the message, so
  // ListeningPort is already updated.
  plat::SendMessage(form_->Window(), msg, static_cast<plat::WParam>(port_),
                    unique_message::kStartListener);
  EXPECT_EQ(form_->ListeningPort(), port_);
  PopClient pop(port_);
  EXPECT_EQ(pop.ReadLine(), "+OK Orvane POP-NNTP Gateway Server for V2 ready.");
}

// An error inside one connection's dialogue ends that connection only: it
// is logged, the connection closes, and the gateway serves the next one.
TEST_F(GatewayServerTest, AnErrorInAConnectionEndsOnlyThatConnection) {
  script_->before_read = [](const std::string& host) {
    // Throws inside the srv overview read, on that connection's thread.
    if (host == "srv") throw std::runtime_error("overview broke");
  };
  PopClient pop(port_);
  Login(pop, "srv");
  EXPECT_EQ(pop.Ask("LIST"), "+OK Collecting Articles in srv:119");
  EXPECT_EQ(pop.ReadLine(), "<closed>");
  ASSERT_TRUE(AllClosed());
  std::vector<std::string> log;
  form_->CopyLog(log);
  EXPECT_NE(std::find(log.begin(), log.end(), "!!! POP3 connection: overview broke"), log.end());

  PopClient next(port_);
  // Logs in as slow because the hook would throw again for srv.
  Login(next, "slow");
  EXPECT_EQ(next.Ask("QUIT"), "+OK Bye!");
}

// Suspend tells the main window and closes the listener (open connections
// go on); a resume tells it and listens again on the port asked for; other
// power events are only answered. With "Debug" on, each event shows a box.
TEST_F(GatewayServerTest, SuspendStopsListeningAndResumeListensAgain) {
  const auto unique = plat::RegisterWindowMessage(unique_message::kName);
  // Makes sure the form listens on port_ before the power events arrive.
  plat::SendMessage(form_->Window(), unique, static_cast<plat::WParam>(port_),
                    unique_message::kStartListener);
  ASSERT_EQ(form_->ListeningPort(), port_);
  settings_.Debug = 1;  // before any connection thread reads the settings
  PopClient open(port_);
  Login(open, "srv");
  plat::ClearShownMessageBoxes();
  auto power = [&](plat::WParam event) {
    return plat::SendMessage(form_->Window(), plat::kWmPowerBroadcast, event, 0);
  };

  // Each power event returns 1 to the sender.
  EXPECT_EQ(power(4), 1);  // suspend
  EXPECT_EQ(form_->ListeningPort(), 0);
  // While suspended, new connections are refused, but the open one still serves.
  EXPECT_FALSE(PopClient(port_).Connected());
  EXPECT_EQ(open.Ask("STAT"), "+OK Make preparations for collecting articles");

  EXPECT_EQ(power(7), 1);  // resume after suspend
  EXPECT_EQ(form_->ListeningPort(), port_);
  PopClient again(port_);
  EXPECT_EQ(again.ReadLine(), "+OK Orvane POP-NNTP Gateway Server for V2 ready.");

  EXPECT_EQ(power(10), 1);  // a power status change: answered only
  EXPECT_EQ(form_->ListeningPort(), port_);
  EXPECT_EQ(power_notices_, (std::vector<plat::LParam>{unique_message::kSockWorkerStop,
                                                       unique_message::kSockWorkerStart}));

  const auto boxes = plat::ShownMessageBoxes();
  ASSERT_EQ(boxes.size(), 3u);
  // The box text is the message name plus the event code in eight upper-case hex digits: 4 gives
  // 00000004, 10 gives 0000000A.
  EXPECT_EQ(boxes[0].text, "WM_POWERBROADCAST\n00000004");
  EXPECT_EQ(boxes[2].text, "WM_POWERBROADCAST\n0000000A");
  EXPECT_EQ(boxes[0].caption, "OrvaneProtocolForm");
  EXPECT_EQ(boxes[0].flags, plat::kMbIconInformation);
}

}  // namespace
}  // namespace orvane::gateway::testing
