// The body download session: group checks, body downloads and the rewrite of
// the message file, failures, connection reuse, and one request through the
// worker thread.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/atom.h"
#include "platform/event.h"
#include "platform/message_queue.h"
#include "platform/window.h"
#include "plugin/frame/orvane_sock_thread.h"
#include "plugin/gateway/body_download_session.h"
#include "plugin/strings/orvanestrings.h"
#include "plugin/strings/unique_message.h"
#include "tests/fixtures/scripted_nntp_server.h"

namespace orvane::gateway {
namespace {

namespace fs = std::filesystem;
using test::NntpArticleStore;
using test::ScriptedNntpServer;

// Writes the handle as bare hexadecimal digits with no "0x", the form the request parser reads as
// the reply window; the last parse test shows that "0x1A" yields window 0.
std::string Hex(plat::WindowHandle window) {
  std::ostringstream text;
  text << std::hex << window;
  return text.str();
}

// A window on the test thread that collects the texts of the posted atoms.
class TTextWindow {
 public:
  // The procedure ignores every message except the registered unique message. wParam carries a
  // global atom whose name is the posted text. The atom is deleted once its name is copied, so
  // each posted text is taken exactly once.
  TTextWindow() {
    window_ = plat::CreateWindow(
        "TestWindow", 0,
        [this](plat::WindowHandle, std::uint32_t msg, plat::WParam wParam, plat::LParam lParam) {
          if (msg != plat::RegisterWindowMessage(unique_message::kName)) return plat::LResult{0};
          const auto atom = static_cast<plat::Atom>(wParam);
          (lParam == unique_message::kFinishedRequest ? completions : progress)
              .push_back(plat::GlobalGetAtomName(atom));
          plat::GlobalDeleteAtom(atom);
          return plat::LResult{0};
        });
  }
  ~TTextWindow() { plat::DestroyWindow(window_); }
  plat::WindowHandle Handle() const { return window_; }

  std::vector<std::string> completions;  // lParam kFinishedRequest
  std::vector<std::string> progress;     // lParam kStatusText

 private:
  plat::WindowHandle window_ = 0;
};

class BodyDownloadTest : public ::testing::Test {
 protected:
  // Each test gets its own folder named after the test, and any folder left by an earlier run is
  // removed first, so file checks never see another run's files. The credentials callback records
  // every key it is asked for and hands out user_ and password_, which are empty unless a test
  // sets them before its first request.
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("orvane_body_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    path_ = (folder_ / "message.txt").string();
    server_.store().AddGroup("alt.test");
    // Progress texts go to main_, while completions go to the window named in each request's first
    // field, which Request fills with reply_.
    config_.mainWindow = main_.Handle();
    config_.log = [this](const std::string& line) { log_.push_back(line); };
    config_.credentials = [this](const std::string& key, std::string& user, std::string& pw) {
      credentialKeys_.push_back(key);
      user = user_;
      pw = password_;
    };
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Builds "<hex reply window> <host>:<port> <payload>". The first payload character picks the
  // request kind ('1' group check, '2' body download). A port of 0 selects the fixture's own
  // server_.
  std::string Request(const std::string& payload, int port = 0) const {
    return Hex(reply_.Handle()) + " " + ScriptedNntpServer::host() + ":" +
           std::to_string(port != 0 ? port : server_.port()) + " " + payload;
  }
  // RunRequest finishes before returning; ProcessMessages then delivers the posted atoms to both
  // windows, so completions and progress are filled before any assertion.
  void Run(TBodyDownloadSession& session, const std::string& request) {
    session.RunRequest(request);
    plat::ProcessMessages();
  }
  // The requester's header-only message.
  void WriteStored(const std::string& messageId) {
    std::ofstream(path_, std::ios::binary) << "From ???@??? Mon Jan 01 10:00:00 2024\r\n"
                                           << "Message-ID: " << messageId << "\r\n"
                                           << "Bytes: 321\r\n"
                                           << "X-Orvane-Server: 127.0.0.1:119\r\n"
                                           << "X-Orvane-To: alt.test\r\n"
                                           << "X-Orvane-Status: header-only\r\n\r\n";
  }
  std::string ReadMessage() const {
    // Binary mode keeps the CRLF line ends that the expectations compare byte for byte.
    std::ifstream in(path_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Exactly what WriteStored("<a@x>") writes; failure tests expect this text plus an appended
  // suffix.
  const std::string kStored =
      "From ???@??? Mon Jan 01 10:00:00 2024\r\nMessage-ID: <a@x>\r\nBytes: 321\r\n"
      "X-Orvane-Server: 127.0.0.1:119\r\nX-Orvane-To: alt.test\r\n"
      "X-Orvane-Status: header-only\r\n\r\n";

  ScriptedNntpServer server_;
  TTextWindow main_;
  TTextWindow reply_;
  // Tests change maxArticleBytes or progressInterval before constructing the session from this
  // config.
  TBodyDownloadConfig config_;
  std::vector<std::string> log_;
  std::vector<std::string> credentialKeys_;
  std::string user_;
  std::string password_;
  fs::path folder_;
  std::string path_;
};

// The completion is the group name, a tab, and the raw server reply, for a failed GROUP (411) as
// well as a successful one; group checks post no progress.
TEST_F(BodyDownloadTest, GroupCheckAnswersTheGroupAndTheRawReply) {
  TBodyDownloadSession session(config_);
  Run(session, Request("1alt.test"));
  Run(session, Request("1no.such"));
  ASSERT_EQ(reply_.completions.size(), 2u);
  EXPECT_EQ(reply_.completions[0], "alt.test\t211 0 1 0 alt.test");
  EXPECT_EQ(reply_.completions[1], "no.such\t411 No such group no.such");
  EXPECT_TRUE(main_.progress.empty());
}

// The rewritten file keeps the stored From line and the X-Orvane-Server/To headers, takes the
// article's headers, and drops Bytes and X-Orvane-Status. It adds "To:" from X-Orvane-To and a
// Received line holding the posting date trimmed of its outer spaces. The body's dotted and empty
// lines survive.
TEST_F(BodyDownloadTest, BodyDownloadRewritesTheMessageFile) {
  server_.store().AddArticle(NntpArticleStore::MakeArticle(
      "<a@x>", "alt.test", "Hello", "first\r\n.dotted\r\n\r\nlast\r\n", "T <t@x>", "date1", "",
      {"NNTP-Posting-Date:  Mon, 01 Jan 2024 10:00:05 +0000 "}));
  WriteStored("<a@x>");
  TBodyDownloadSession session(config_);
  Run(session, Request("2" + path_));
  EXPECT_EQ(ReadMessage(),
            "From ???@??? Mon Jan 01 10:00:00 2024\r\n"
            "From: T <t@x>\r\nNewsgroups: alt.test\r\nSubject: Hello\r\nDate: date1\r\n"
            "Message-ID: <a@x>\r\nNNTP-Posting-Date:  Mon, 01 Jan 2024 10:00:05 +0000 \r\n"
            "To: alt.test\r\nReceived: ;Mon, 01 Jan 2024 10:00:05 +0000\r\n"
            "X-Orvane-Server: 127.0.0.1:119\r\nX-Orvane-To: alt.test\r\n"
            "\r\nfirst\r\n.dotted\r\n\r\nlast\r\n");
  EXPECT_EQ(reply_.completions, std::vector<std::string>{path_});
  ASSERT_GE(main_.progress.size(), 2u);
  EXPECT_TRUE(main_.progress.front().starts_with("Receiving <a@x> ")) << main_.progress.front();
  // The next-to-last progress text ends with the stored Bytes value as its total.
  EXPECT_TRUE(main_.progress[main_.progress.size() - 2].ends_with("/321"));
  EXPECT_EQ(main_.progress.back(), "Receive Successful <a@x>");
}

// Without a matching article in the store, the server answers 430. The "2!" request then appends
// the cancelled text and the raw result line to the stored message, and posts no progress.
TEST_F(BodyDownloadTest, RefusedArticleGetsTheCancelledLines) {
  WriteStored("<a@x>");
  TBodyDownloadSession session(config_);
  Run(session, Request("2!" + path_));
  EXPECT_EQ(ReadMessage(),
            kStored + LoadStr(kMsgArticleCancelled) + "\r\nNNTP Result: 430 No such article\r\n");
  EXPECT_EQ(reply_.completions, std::vector<std::string>{path_});
  EXPECT_TRUE(main_.progress.empty());
}

// A download that breaks off, or gets no reply at all, leaves the stored
// message with a final "!" (never the cancelled lines) and closes the
// connection, which may still carry the rest of the article.
TEST_F(BodyDownloadTest, BrokenOffDownloadMarksTheFile) {
  struct Case {
    const char* name;
    std::function<void(test::NntpScript&)> answer;
  };
  // One case sends a status line and part of the article before closing; the other closes right
  // after ARTICLE.
  const Case cases[] = {
      {"cut in the data",
       [](test::NntpScript& s) { s.Line("220 0 <a@x>").Send("From: x\r\n\r\nbod").Close(); }},
      {"no reply", [](test::NntpScript& s) { s.Close(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedNntpServer server;
    // Each case scripts its own server: greeting, MODE READER, and then the expected ARTICLE
    // command.
    test::NntpScript& script = server.AddConnection().Line("200 ready").On("MODE READER", "200 ok");
    c.answer(script.Expect("ARTICLE <a@x>"));
    WriteStored("<a@x>");
    // The fixture windows outlive the loop, so their lists are cleared per case.
    reply_.completions.clear();
    main_.progress.clear();
    TBodyDownloadSession session(config_);
    Run(session, Request("2" + path_, server.port()));
    EXPECT_EQ(ReadMessage(), kStored + "!\r\n");
    EXPECT_EQ(reply_.completions, std::vector<std::string>{path_});
    ASSERT_FALSE(main_.progress.empty());
    EXPECT_EQ(main_.progress.back(), "Failed to Receive <a@x>");
    EXPECT_FALSE(session.Connected());
    // An empty error list means the client sent exactly the scripted commands.
    EXPECT_TRUE(server.Errors().empty());
  }
}

// An article beyond the memory limit is not collected whole.
TEST_F(BodyDownloadTest, OversizedArticleFailsInsteadOfGrowingWithoutBound) {
  // The 5000-byte body exceeds the 1000-byte limit and fails like a broken-off download.
  server_.store().AddArticle(
      NntpArticleStore::MakeArticle("<a@x>", "alt.test", "Big", std::string(5000, 'x') + "\r\n"));
  WriteStored("<a@x>");
  config_.maxArticleBytes = 1000;
  TBodyDownloadSession session(config_);
  Run(session, Request("2" + path_));
  EXPECT_EQ(ReadMessage(), kStored + "!\r\n");
  EXPECT_EQ(main_.progress.back(), "Failed to Receive <a@x>");
  EXPECT_FALSE(session.Connected());
}

// A 2 MB article arrives in dozens of reads; within one interval only the
// first count and the final one reach the main window.
TEST_F(BodyDownloadTest, ProgressOfALargeArticleIsTheFirstAndTheFinalCount) {
  // 1000 lines of 2002 bytes each make 2,002,000 bytes. Adding the 21-byte header block and the
  // 3-byte terminator makes the article 2,002,024 bytes.
  std::string text;
  for (int i = 0; i < 1000; ++i) text += std::string(2000, 'y') + "\r\n";
  ScriptedNntpServer server;
  const std::string article = "Message-ID: <a@x>\r\n\r\n" + text + ".\r\n";
  server.AddConnection()
      .Line("200 ready")
      .On("MODE READER", "200 ok")
      .Expect("ARTICLE <a@x>")
      .Line("220 0 <a@x>")
      .Send(article);
  WriteStored("<a@x>");
  // An hour-long interval leaves room only for the first count and the final one.
  config_.progressInterval = std::chrono::hours(1);
  TBodyDownloadSession session(config_);
  Run(session, Request("2" + path_, server.port()));
  ASSERT_EQ(main_.progress.size(), 3u);
  EXPECT_TRUE(main_.progress[0].starts_with("Receiving <a@x> ")) << main_.progress[0];
  // The final count is the bytes received after the status line, terminator included, and the
  // total stays the stored 321 even though it is far smaller.
  EXPECT_EQ(main_.progress[1], "Receiving <a@x> " + std::to_string(article.size()) + "/321");
  EXPECT_EQ(main_.progress[2], "Receive Successful <a@x>");
  EXPECT_TRUE(ReadMessage().ends_with("X-Orvane-To: alt.test\r\n\r\n" + text));
}

TEST_F(BodyDownloadTest, FailedLoginAnswersErr) {
  test::NntpReaderOptions options;
  options.require_auth = true;
  server_.store().SetOptions(options);
  user_ = "user";
  password_ = "wrong";
  TBodyDownloadSession session(config_);
  Run(session, Request("1alt.test"));
  EXPECT_EQ(reply_.completions, std::vector<std::string>{"err"});
  EXPECT_EQ(credentialKeys_,
            std::vector<std::string>{"127.0.0.1:" + std::to_string(server_.port())});
}

// Two requests to the same server share one connection. A different port makes the session send
// QUIT on the old connection and log in anew, so the credentials are asked for twice.
TEST_F(BodyDownloadTest, SameAccountReusesTheConnectionAnotherLogsInAgain) {
  ScriptedNntpServer other;
  other.store().AddGroup("alt.other");
  TBodyDownloadSession session(config_);
  Run(session, Request("1alt.test"));
  Run(session, Request("1alt.test"));
  EXPECT_EQ(server_.ConnectionCount(), 1);
  Run(session, Request("1alt.other", other.port()));
  EXPECT_TRUE(server_.WaitForClosed(0, 2000));
  EXPECT_EQ(server_.Lines(0).back(), "QUIT");
  EXPECT_EQ(other.ConnectionCount(), 1);
  EXPECT_EQ(credentialKeys_.size(), 2u);
  ASSERT_EQ(reply_.completions.size(), 3u);
  EXPECT_TRUE(reply_.completions[2].starts_with("alt.other\t211 ")) << reply_.completions[2];
  session.Quit();
  EXPECT_FALSE(session.Connected());
}

// A server that dropped the idle connection gets one fresh login.
TEST_F(BodyDownloadTest, DroppedIdleConnectionIsOpenedAgain) {
  ScriptedNntpServer server;
  server.AddConnection()
      .Line("200 ready")
      .On("MODE READER", "200 ok")
      .On("GROUP alt.test", "211 0 0 0 alt.test")
      .Close();
  server.AddConnection()
      .Line("200 ready")
      .On("MODE READER", "200 ok")
      .On("GROUP alt.test", "211 0 0 0 alt.test");
  TBodyDownloadSession session(config_);
  Run(session, Request("1alt.test", server.port()));
  ASSERT_TRUE(server.WaitForClosed(0, 2000));
  Run(session, Request("1alt.test", server.port()));
  EXPECT_EQ(reply_.completions, std::vector<std::string>(2, "alt.test\t211 0 0 0 alt.test"));
  EXPECT_EQ(server.ConnectionCount(), 2);
}

TEST_F(BodyDownloadTest, VoidRequestsDoNothing) {
  WriteStored("<a@x>");
  // Window 0, a reply window that is not hex ("zz"), and a file that does not exist each make the
  // request void: no connection, no completion, and an unchanged stored message.
  const std::string requests[] = {
      "0 127.0.0.1:" + std::to_string(server_.port()) + " 2" + path_,
      "zz 127.0.0.1:" + std::to_string(server_.port()) + " 1alt.test",
      Request("2" + (folder_ / "missing.txt").string()),
  };
  TBodyDownloadSession session(config_);
  for (const std::string& request : requests) Run(session, request);
  EXPECT_EQ(server_.ConnectionCount(), 0);
  EXPECT_TRUE(reply_.completions.empty());
  EXPECT_EQ(ReadMessage(), kStored);
}

// Cancel from another thread ends a download that waits for the server.
TEST_F(BodyDownloadTest, CancelEndsAWaitingDownloadAtOnce) {
  // The script sends part of the article and never closes, so without Cancel the download would
  // keep waiting.
  ScriptedNntpServer server;
  server.AddConnection()
      .Line("200 ready")
      .On("MODE READER", "200 ok")
      .Expect("ARTICLE <a@x>")
      .Line("220 0 <a@x>")
      .Send("From: x\r\n");
  WriteStored("<a@x>");
  TBodyDownloadSession session(config_);
  // Cancel runs only after the server has seen ARTICLE, plus 50 ms, so it hits a download that is
  // already waiting.
  std::thread canceller([&] {
    server.WaitForLine("ARTICLE <a@x>", 5000);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    session.Cancel();
  });
  const auto start = std::chrono::steady_clock::now();
  Run(session, Request("2" + path_, server.port()));
  canceller.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(ReadMessage(), kStored + "!\r\n");
  EXPECT_EQ(main_.progress.back(), "Failed to Receive <a@x>");
}

TEST_F(BodyDownloadTest, WorkerThreadServesARequest) {
  TRequestQueue queue;
  auto sock = plat::Event::Create(false, false);
  auto timer = plat::Event::Create(false, false);
  auto abort = plat::Event::Create(false, false);
  TOrvaneSockThread worker(queue, sock, timer, abort, main_.Handle(), 30000);
  worker.Resume();
  // The request is queued first and then the sock event is set, which wakes the worker to take it.
  queue.Append(Request("1alt.test"));
  sock->Set();
  // Pumps messages for at most 100 × 50 ms until the worker's completion arrives.
  for (int i = 0; i < 100 && reply_.completions.empty(); ++i) {
    plat::MsgWaitForEvents({}, 50);
    plat::ProcessMessages();
  }
  EXPECT_EQ(reply_.completions, std::vector<std::string>{"alt.test\t211 0 1 0 alt.test"});
  worker.Stop();  // closes the connection (with QUIT once the request has returned)
  EXPECT_TRUE(server_.WaitForClosed(0, 2000));
}

// tail carries the last bytes between calls and starts as "\r\n", so a terminator at the very
// start counts. The cases cover a terminator split across chunks and bare LF line ends.
TEST(BodyMessageTest, TerminatorIsFoundAcrossChunks) {
  const std::vector<std::vector<std::string>> ending = {
      {".\r\n"},
      {"a\r\n.\r\n"},
      {"a\r", "\n.", "\r\n"},
      {"abc\n", ".\n"},
      {"x\r\n", std::string(20, 'y'), "\r\n.\r\n"}};
  for (const auto& chunks : ending) {
    std::string tail = "\r\n";
    bool ends = false;
    for (const std::string& chunk : chunks) ends = ArticleDataEnds(tail, chunk);
    EXPECT_TRUE(ends) << chunks.front();
  }
  std::string tail = "\r\n";
  // "..\r\n" is a dot-stuffed line, not the end, and "x." is not a line of its own.
  EXPECT_FALSE(ArticleDataEnds(tail, "a\r\n..\r\n"));
  EXPECT_FALSE(ArticleDataEnds(tail, "x."));
}

// The parser trims outer spaces but keeps the spaces inside the payload. A '!' after the kind sets
// keep and is stripped. The port defaults to 119 when none is given.
TEST(BodyMessageTest, RequestTextIsParsedIntoItsParts) {
  const TBodyRequest body = ParseBodyRequest(" 1f news.example.org:8119 2!C:\\My Mail\\m 1.txt ");
  EXPECT_EQ(body.replyWindow, 0x1fu);
  EXPECT_EQ(body.host, "news.example.org");
  EXPECT_EQ(body.port, 8119);
  EXPECT_EQ(body.kind, '2');
  EXPECT_TRUE(body.keep);
  EXPECT_EQ(body.payload, "C:\\My Mail\\m 1.txt");
  const TBodyRequest group = ParseBodyRequest("A news 1alt.test");
  EXPECT_EQ(group.port, 119);
  EXPECT_EQ(group.kind, '1');
  EXPECT_EQ(group.payload, "alt.test");
  EXPECT_EQ(ParseBodyRequest("0x1A news 1alt.test").replyWindow, 0u);
}

}  // namespace
}  // namespace orvane::gateway
