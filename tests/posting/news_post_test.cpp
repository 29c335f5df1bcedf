// VMC_OnSend's work: recognition, the checks with message 65234, posting with
// progress in the status panel, and the results 0, -1 and -2.
#include "plugin/posting/news_post.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/message_box.h"
#include "platform/window.h"
#include "plugin/strings/format_msg.h"
#include "plugin/strings/orvanestrings.h"
#include "tests/fixtures/scripted_nntp_server.h"
#include "tests/posting/fake_news_host.h"
#include "tests/posting/test_support.h"

namespace orvane::posting {
namespace {

using orvane::test::ScriptedNntpServer;

class NewsPostTest : public ::testing::Test {
 protected:
  // Builds a status panel of a dialog holding a progress bar, a caption and a detail label. Log
  // lines are routed into log_.
  void SetUp() override {
    plat::ClearShownMessageBoxes();
    plat::SetMessageBoxAnswerer(nullptr);
    panel_.panel = plat::CreateWindow("#32770", 0, {});
    panel_.progress = plat::CreateWindow("msctls_progress32", panel_.panel, {});
    panel_.caption = plat::CreateWindow("Static", panel_.panel, {});
    panel_.detail = plat::CreateWindow("Static", panel_.panel, {});
    context_.host = &host_;
    context_.status = panel_;
    context_.tempPath = temp_.Path();
    context_.timeoutMs = 5000;
    context_.log = [this](const std::string& line) { log_.push_back(line); };
  }
  void TearDown() override { plat::DestroyWindow(panel_.panel); }

  std::string Mail(int port, const std::string& extraHeaders = "",
                   const std::string& body = "Hello\r\n") {
    return "From: Tester <tester@example.org>\r\n"
           "To: orvane.test.a\r\n"
           "Subject: Test\r\n"
           "Message-Id: <t.1@example.org>\r\n" +
           extraHeaders + "X-Orvane-Server: 127.0.0.1:" + std::to_string(port) +
           "\r\nX-Orvane-To: orvane.test.a\r\n\r\n" + body;
  }

  std::vector<std::string> BoxTexts() {
    std::vector<std::string> texts;
    for (const plat::ShownMessageBox& box : plat::ShownMessageBoxes()) texts.push_back(box.text);
    return texts;
  }

  TStatusPanel panel_;
  test::FakeNewsHost host_;
  test::ScratchFolder temp_;
  std::vector<std::string> log_;
  TPostingContext context_;
};

// With no server header and an address in To, the host sends the message as mail and no box is
// shown.
TEST_F(NewsPostTest, MailIsLeftToTheHost) {
  EXPECT_EQ(OnSendNews(context_, "To: someone@example.org\r\nSubject: x\r\n\r\nbody\r\n"),
            kSendAsMail);
  EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(NewsPostTest, PostsWithProgressInTheStatusPanel) {
  ScriptedNntpServer server;
  server.store().AddGroup("orvane.test.a");
  // Supplies a user and password for any server key, so the client logs in with AUTHINFO USER.
  context_.credentials = [](const std::string&, std::string& user, std::string& password) {
    user = "user";
    password = "pass";
  };
  // The 200 KiB body must arrive unchanged, and the Cc header must be gone from the posted
  // headers.
  const std::string body = test::MakeBody(200 * 1024);
  EXPECT_EQ(OnSendNews(context_, Mail(server.port(), "Cc: c@example.org\r\n", body)), kSendPosted);
  EXPECT_TRUE(BoxTexts().empty());
  ASSERT_EQ(server.store().Posted().size(), 1u);
  const std::string posted = server.store().Posted()[0];
  EXPECT_EQ(test::BodyOf(posted), body);
  EXPECT_EQ(
      test::HeaderLines(posted),
      (std::vector<std::string>{"From: Tester <tester@example.org>", "Newsgroups: orvane.test.a",
                                "Subject: Test", "Message-Id: <t.1@example.org>"}));
  std::vector<std::string> lines = server.Lines(0);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "AUTHINFO USER user"), lines.end());

  // The server key is the "host:port" text from X-Orvane-Server; both the status text and the
  // detail line name it.
  const std::string key = "127.0.0.1:" + std::to_string(server.port());
  EXPECT_EQ(host_.statusTexts, std::vector<std::string>{"Connecting to NNTP Server " + key});
  EXPECT_EQ(plat::GetWindowText(panel_.caption), "Posting...");
  const std::string size = std::to_string(posted.size());
  // The detail line ends at the full article size, "n/n Bytes, to key", so the progress reached
  // the whole article.
  EXPECT_EQ(plat::GetWindowText(panel_.detail), size + "/" + size + " Bytes, to " + key);
  EXPECT_NE(std::find(log_.begin(), log_.end(), "POST"), log_.end());
  // Temporary files used while posting are removed once posting ends.
  EXPECT_TRUE(temp_.Files().empty());
}

// Each failure returns kSendPostFailed and shows one exclamation box. The box names the server's
// reply line, or the network-error text when the connection is reset.
TEST_F(NewsPostTest, RefusedPostsShowTheReason) {
  ScriptedNntpServer refusesPost;
  refusesPost.AddConnection()
      .Line("200 ready")
      .On("MODE READER", "200 reader")
      .On("POST", "440 posting not allowed")
      .On("QUIT", "205 bye");
  ScriptedNntpServer refusesArticle;
  refusesArticle.AddConnection()
      .Line("200 ready")
      .On("MODE READER", "200 reader")
      .On("POST", "340 send")
      .ExpectData()
      .Line("441 437 bad header")
      .On("QUIT", "205 bye");
  ScriptedNntpServer refusesLogin;
  refusesLogin.AddConnection().Line("502 go away").Close();
  ScriptedNntpServer cutsConnection;
  cutsConnection.AddConnection()
      .Line("200 ready")
      .On("MODE READER", "200 reader")
      .On("POST", "340 send")
      .Reset();

  struct Case {
    ScriptedNntpServer* server;
    std::string reason;
  };
  const Case cases[] = {{&refusesPost, "440 posting not allowed"},
                        {&refusesArticle, "441 437 bad header"},
                        {&refusesLogin, "502 go away"},
                        {&cutsConnection, LoadStr(kMsgNetworkError)}};
  // The reply to the final "." comes once the server has read the whole
  // article, which on a slow or loaded machine takes longer than the
  // fixture's time-out; no case here waits for it to run out.
  context_.timeoutMs = 120000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    plat::ClearShownMessageBoxes();
    const std::string body = test::MakeBody(2 * 1024 * 1024);
    EXPECT_EQ(OnSendNews(context_, Mail(c.server->port(), "", body)), kSendPostFailed);
    std::vector<plat::ShownMessageBox> boxes = plat::ShownMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, FormatMsg(LoadStr(kMsgCannotPost), {c.reason}));
    EXPECT_EQ(boxes[0].caption, LoadStr(kCaptionError));
    EXPECT_EQ(boxes[0].flags, plat::kMbOk | plat::kMbIconExclamation);
    EXPECT_TRUE(temp_.Files().empty());
  }
}

// Each check fails before any connection is made: a header with no empty line after it, a server
// value that gives no host, and a To of only spaces. The reason is shown in the box and also
// logged, and the server sees no connection.
TEST_F(NewsPostTest, ChecksRefuseBeforeConnecting) {
  ScriptedNntpServer server;
  const std::string port = std::to_string(server.port());
  struct Case {
    std::string text;
    std::string reason;
  };
  const Case cases[] = {
      {"To: a.b\r\nX-Orvane-Server: 127.0.0.1:" + port + "\r\nX-Orvane-To: a.b\r\n",
       "!!! Header is incomplete"},
      {"To: a.b\r\nX-Orvane-Server: \"quoted only\r\nX-Orvane-To: a.b\r\n\r\nbody\r\n",
       "!!! X-Orvane-Server header is not found"},
      {"X-Orvane-Server: 127.0.0.1:" + port + "\r\nTo:  \r\n\r\nbody\r\n",
       "!!! Newsgroups(To) header is not found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    plat::ClearShownMessageBoxes();
    log_.clear();
    EXPECT_EQ(OnSendNews(context_, c.text), kSendPostFailed);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{FormatMsg(LoadStr(kMsgCannotPost), {c.reason})});
    EXPECT_EQ(log_, std::vector<std::string>{c.reason});
  }
  EXPECT_EQ(server.ConnectionCount(), 0);
}

}  // namespace
}  // namespace orvane::posting
