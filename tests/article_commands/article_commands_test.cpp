// The article and body commands' own rules, and stopping the body download
// worker while it holds a connection to a server that no longer answers.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "platform/atom.h"
#include "platform/event.h"
#include "platform/message_queue.h"
#include "platform/window.h"
#include "plugin/frame/article_commands.h"
#include "plugin/frame/body_requests.h"
#include "plugin/frame/download_more.h"
#include "plugin/frame/orvane_sock_thread.h"
#include "plugin/strings/orvanestrings.h"
#include "plugin/strings/unique_message.h"
#include "tests/fixtures/scripted_nntp_server.h"

namespace orvane {
namespace {

using test::ScriptedNntpServer;

// Each row gives the command, the entry value, and the expected question, current and wanted
// counts, and new value. Without a suffix, k100More appends "/100" and asks nothing; with one, it
// asks and adds 100. For example, "/ 300 " shows blanks around the number are accepted, giving 300
// to 400.
TEST(DownloadMoreTest, EditsOfAPolledGroupEntry) {
  struct Case {
    TDownloadMore command;
    std::string value;
    int question;
    int current, wanted;
    std::string result;
  };
  const Case cases[] = {
      {TDownloadMore::k100More, "[1-40]", 0, 0, 0, "[1-40]/100"},
      {TDownloadMore::k100More, "[1-40]/100", kMsgIncreaseMore, 100, 200, "[1-40]/200"},
      // Not a number after "/": counted as 100; every suffix goes.
      {TDownloadMore::k100More, "[1-40]/x/7", kMsgIncreaseMore, 100, 200, "[1-40]/200"},
      {TDownloadMore::k100More, "[1-40]/ 300 ", kMsgIncreaseMore, 300, 400, "[1-40]/400"},
      {TDownloadMore::kAll, "[1-40]/200", kMsgConfirmDownloadAll, 0, 0, "[1-40]/0"},
      {TDownloadMore::kCancel, "[1-40]/200/3", kMsgConfirmCancelMore, 0, 0, "[1-40]"},
      {TDownloadMore::kRedownloadAll, "[1-40]/0", kMsgConfirmRedownloadAll, 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const TDownloadMoreEdit edit = EditForDownloadMore(c.command, c.value);
    EXPECT_EQ(edit.question, c.question);
    EXPECT_EQ(edit.current, c.current);
    EXPECT_EQ(edit.wanted, c.wanted);
    EXPECT_EQ(edit.value, c.result);
  }
}

TEST(DownloadMoreTest, WhichCommandsAGroupEntryAllows) {
  using enum TDownloadMore;
  struct Case {
    std::string value;
    bool more, all, cancel, redownload;
  };
  // The rows show that an entry without brackets allows nothing. "/0" refuses more and all but
  // allows cancel and redownload, and cancel needs a suffix.
  const Case cases[] = {
      {"", false, false, false, false},  // never polled
      {"1-40", false, false, false, false},
      {"[1-40]", true, true, false, true},
      {"[1-40]/100", true, true, true, true},
      {"[1-40]/0", false, false, true, true},  // all asked for until the poll takes it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(DownloadMoreAllowed(k100More, c.value), c.more);
    EXPECT_EQ(DownloadMoreAllowed(kAll, c.value), c.all);
    EXPECT_EQ(DownloadMoreAllowed(kCancel, c.value), c.cancel);
    EXPECT_EQ(DownloadMoreAllowed(kRedownloadAll, c.value), c.redownload);
  }
}

TEST(GroupPopupTest, EntriesAndTheGroupsUnderAHeading) {
  // The groups are split at commas and trimmed, empty items are dropped, and each group is
  // indented two spaces under its heading.
  const std::vector<std::string> entries = GroupPopupEntries(" alt.a , alt.b,,", "alt.c");
  EXPECT_EQ(entries, (std::vector<std::string>{"Newsgroups:", "  alt.a", "  alt.b",
                                               "Followup-To:", "  alt.c"}));
  EXPECT_EQ(HeadingGroups(entries, 0), "alt.a,alt.b");
  EXPECT_EQ(HeadingGroups(entries, 3), "alt.c");
  // A group line (index 1), an index past the end (5) or a negative index yields nothing.
  EXPECT_FALSE(HeadingGroups(entries, 1));
  EXPECT_FALSE(HeadingGroups(entries, 5));
  EXPECT_FALSE(HeadingGroups(entries, -1));

  // A Followup-To of only blanks adds no heading, and empty input gives no entries at all.
  EXPECT_EQ(GroupPopupEntries("alt.a", "  "), (std::vector<std::string>{"Newsgroups:", "  alt.a"}));
  EXPECT_TRUE(GroupPopupEntries("", "").empty());
}

TEST(CancelMessageTest, AddressesEveryGroupOfTheArticle) {
  // The groups go into To as given. The text ends with the header terminator and one empty body
  // line.
  EXPECT_EQ(CancelMessageText("Me <me@example.org>", "alt.a, alt.b", "<1@x>", "news.example:119"),
            "From: Me <me@example.org>\r\n"
            "To: alt.a, alt.b\r\n"
            "Subject: cmsg cancel <1@x>\r\n"
            "Control: cancel <1@x>\r\n"
            "X-Orvane-Server: news.example:119\r\n"
            "\r\n\r\n");
}

TEST(BodyRequestTest, RoutingOfStoredHeaders) {
  struct Case {
    std::string header;
    bool wantsBody;
    std::string server;
  };
  // The fourth row shows that two status fields (0, then 1) ask for no body. The fifth shows the
  // field names are matched with their exact case.
  const Case cases[] = {
      {"Subject: a\r\nX-Orvane-Server: news:119\r\nX-Orvane-Status: 0\r\n", true, "news:119"},
      {"X-Orvane-Status: 0\r\n", false, ""},                 // no server to ask
      {"X-Orvane-Server: news:119\r\n", false, "news:119"},  // the body is there
      {"X-Orvane-Status: 0\r\nX-Orvane-Status: 1\r\nX-Orvane-Server: n:1\r\n", false, "n:1"},
      // The gateway writes these names so; another spelling is not its header.
      {"x-orvane-status: 0\r\nx-orvane-server: n:1\r\n", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    const THeaderRouting routing = ReadHeaderRouting(c.header);
    EXPECT_EQ(routing.WantsBody(), c.wantsBody);
    EXPECT_EQ(routing.server, c.server);
  }
  // The window handle becomes eight uppercase hex digits (0x1A2B gives "00001A2B"), followed by
  // the server and "2". A true flag adds "!", and the path follows with no blank.
  EXPECT_EQ(BodyRequestText(0x1A2B, "news:119", true, "/t/a.tmp"), "00001A2B news:119 2!/t/a.tmp");
  EXPECT_EQ(BodyRequestText(0x1A2B, "news:119", false, "/t/a.tmp"), "00001A2B news:119 2/t/a.tmp");
}

TEST(BodyRequestTest, MessageFileHoldsTheMailIdThenTheHeaderLines) {
  const auto path = std::filesystem::temp_directory_path() / "orvane_article_commands_msg.tmp";
  // The header's bare LF after "Subject: a" comes back as CR LF, and the mail id line is written
  // first.
  ASSERT_TRUE(
      WriteMessageFile(path.string(), "news.mb/alt.test/?1", "Subject: a\nX-Orvane-Status: 0\r\n"));
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "news.mb/alt.test/?1\r\nSubject: a\r\nX-Orvane-Status: 0\r\n");
  in.close();
  std::filesystem::remove(path);
  // A file that cannot be written is no file at all.
  EXPECT_FALSE(WriteMessageFile((path / "no" / "such").string(), "x", "y"));
}

// The worker against a scripted server: completions reach a window of the
// test thread.
class SockWorkerTest : public ::testing::Test {
 protected:
  // The worker's time-out of 10 s is far above the 1 s and 2 s limits the tests check. A stop that
  // waited for it would fail them.
  static constexpr int kTimeoutMs = 10000;

  void SetUp() override {
    unique_ = plat::RegisterWindowMessage(unique_message::kName);
    window_ = plat::CreateWindow(
        "TestWindow", 0,
        [this](plat::WindowHandle, std::uint32_t msg, plat::WParam wParam, plat::LParam lParam) {
          // Each completion carries an atom in wParam that the receiver must delete. Only
          // kFinishedRequest counts.
          if (msg == unique_) {
            plat::GlobalDeleteAtom(static_cast<plat::Atom>(wParam));
            if (lParam == unique_message::kFinishedRequest) ++completions_;
          }
          return plat::LResult{0};
        });
    // The worker shares the queue and the three events with the fixture; Resume starts it running.
    worker_ =
        std::make_unique<TOrvaneSockThread>(queue_, sock_, timer_, abort_, window_, kTimeoutMs);
    worker_->Resume();
  }
  void TearDown() override {
    // The worker goes first, so it is gone before the window it posts to is destroyed.
    worker_.reset();
    plat::DestroyWindow(window_);
  }
  void Queue(const std::string& payload) {
    std::ostringstream request;
    // A request line is the window handle in hex, then host:port in decimal (std::dec restores the
    // base), then the payload.
    request << std::hex << window_ << " " << ScriptedNntpServer::host() << ":" << std::dec
            << server_.port() << " " << payload;
    ASSERT_TRUE(queue_.Append(request.str()));
    // Setting sock_ wakes the worker to take the new request.
    sock_->Set();
  }
  bool WaitForCompletion(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // Completions arrive as window messages on this thread, so completions_ changes only inside
    // ProcessMessages. Waiting in 20 ms steps keeps the pump running until the deadline.
    while (completions_ == 0 && std::chrono::steady_clock::now() < end) {
      plat::MsgWaitForEvents({}, 20);
      plat::ProcessMessages();
    }
    return completions_ > 0;
  }

  ScriptedNntpServer server_;
  TRequestQueue queue_;
  std::shared_ptr<plat::Event> sock_ = plat::Event::Create(false, false);
  std::shared_ptr<plat::Event> timer_ = plat::Event::Create(false, false);
  std::shared_ptr<plat::Event> abort_ = plat::Event::Create(false, false);
  std::uint32_t unique_ = 0;
  plat::WindowHandle window_ = 0;
  int completions_ = 0;
  std::unique_ptr<TOrvaneSockThread> worker_;
};

// An idle worker whose server stopped answering must not hold up the host's
// exit for its time-out: stopping closes the connection without a goodbye.
TEST_F(SockWorkerTest, IdleConnectionToASilentServerDoesNotDelayTheStop) {
  // After the GROUP answer the script sends nothing more, so the connection stays open but silent.
  server_.AddConnection()
      .Line("200 ready")
      .On("MODE READER", "200 ok")
      .On("GROUP alt.test", "211 0 0 0 alt.test");  // then silent
  Queue("1alt.test");
  ASSERT_TRUE(WaitForCompletion(5000));
  const auto start = std::chrono::steady_clock::now();
  // Stop must finish in under 2 s, far below the 10 s time-out. The server must also see
  // connection 0 closed.
  worker_->Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_TRUE(server_.WaitForClosed(0, 2000));
}

// Going offline while a large body trickles in: the download stops at once
// and the message stays header-only, marked as broken off, never half
// rewritten.
TEST_F(SockWorkerTest, AbortStopsARunningDownloadAtOnce) {
  std::string article = "Message-ID: <big@x>\r\nNewsgroups: alt.test\r\n\r\n";
  // The resulting article is about 200 KB, so sent in 1024-byte chunks it is still arriving when
  // the abort comes.
  for (int i = 0; i < 20000; ++i) article += "line " + std::to_string(i) + "\r\n";
  server_.AddConnection()
      .Line("200 ready")
      .On("MODE READER", "200 ok")
      .Expect("ARTICLE <big@x>")
      .Line("220 0 <big@x>")
      .SendChunked(article, 1024, 50);
  const auto path = std::filesystem::temp_directory_path() / "orvane_article_commands_big.tmp";
  // The stored message is the mail id line, then a header with status 0 and the server: the
  // header-only form that asks for its body.
  const std::string stored =
      "news.mb/a/?1\r\nMessage-ID: <big@x>\r\nBytes: 250000\r\n"
      "X-Orvane-Server: 127.0.0.1:119\r\nX-Orvane-To: alt.test\r\nX-Orvane-Status: 0\r\n";
  std::ofstream(path, std::ios::binary) << stored;
  Queue("2" + path.string());
  ASSERT_TRUE(server_.WaitForLine("ARTICLE <big@x>", 5000));
  // The pause lets part of the body arrive, so the abort hits a running download.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const auto start = std::chrono::steady_clock::now();
  worker_->Abort();
  // An aborted request still posts its completion, and it must do so within 1 s.
  ASSERT_TRUE(WaitForCompletion(1000));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // The file is unchanged apart from an appended "!\r\n" line; no body bytes were written into it.
  EXPECT_EQ(text.str(), stored + "!\r\n");
  in.close();
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace orvane
