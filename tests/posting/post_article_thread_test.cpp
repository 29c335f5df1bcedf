// TPostArticleThread against the scripted NNTP server: the conversation, the
// reply checks, dot-stuffing, progress and the temporary files.
#include "plugin/posting/post_article_thread.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/atom.h"
#include "plugin/posting/header_value.h"
#include "plugin/strings/orvanestrings.h"
#include "tests/fixtures/scripted_nntp_server.h"
#include "tests/posting/test_support.h"

namespace orvane::posting {
namespace {

using orvane::test::ScriptedNntpServer;
using test::BodyOf;
using test::MakeBody;
using test::ScratchFolder;

// Collects log lines and progress reports, which arrive from the post thread while the test reads
// them. The mutex guards both lists, and the getters return copies so checks run without holding
// it.
class RecordingObserver : public TPostObserver {
 public:
  void OnLog(const std::string& line) override {
    std::lock_guard lock(mutex_);
    log_.push_back(line);
  }
  void OnProgress(std::uint64_t sent, std::uint64_t total) override {
    std::lock_guard lock(mutex_);
    progress_.push_back({sent, total});
  }
  std::vector<std::string> Log() {
    std::lock_guard lock(mutex_);
    return log_;
  }
  std::vector<std::pair<std::uint64_t, std::uint64_t>> Progress() {
    std::lock_guard lock(mutex_);
    return progress_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> log_;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> progress_;
};

// The body has a lone "." line and lines already starting with one or two dots, to show
// dot-stuffing on the wire and its removal at the server.
const std::string kArticle =
    "From: Tester <tester@example.org>\r\n"
    "Newsgroups: orvane.test.a\r\n"
    "Subject: Hello\r\n"
    "Message-Id: <hello.1@example.org>\r\n"
    "\r\n"
    "First line\r\n"
    ".\r\n"
    "..two dots\r\n"
    ".one dot\r\n"
    "Last line\r\n";

struct Outcome {
  bool ok = false;
  std::string error;
  int liveAtomsAfterTake = 0;
};

class PostThreadTest : public ::testing::Test {
 protected:
  // Points at the fixture's scripted server; tests that script their own server override port
  // afterwards.
  TNntpAccount Account(const std::string& user = "", const std::string& password = "") {
    TNntpAccount account;
    account.host = ScriptedNntpServer::host();
    account.port = server_.port();
    account.userName = user;
    account.password = password;
    account.timeoutMs = 5000;
    return account;
  }

  // Runs one whole post and checks the thread's contract around it. PrepareArticle must have
  // written temporary files, ErrorAtom is nonzero exactly when the post failed, and TakeErrorText
  // hands over the text and clears the atom. The thread lives in an inner block so its destructor
  // has run before the check that the folder is empty again.
  Outcome Post(const std::string& article, int partialKb, const TNntpAccount& account) {
    Outcome outcome;
    {
      TPostArticleThread thread(&observer_);
      plat::TStatus prepared = thread.PrepareArticle(account, article, partialKb, folder_.Path());
      EXPECT_TRUE(prepared.ok()) << prepared.message();
      EXPECT_FALSE(folder_.Files().empty());
      EXPECT_TRUE(thread.Start());
      EXPECT_TRUE(thread.Finished().Wait(30000));
      outcome.ok = thread.Succeeded();
      EXPECT_EQ(thread.ErrorAtom() != 0, !outcome.ok);
      outcome.error = thread.TakeErrorText();
      EXPECT_EQ(thread.ErrorAtom(), 0);
    }
    EXPECT_TRUE(folder_.Files().empty()) << "temporary files left behind";
    return outcome;
  }

  ScriptedNntpServer server_;
  ScratchFolder folder_;
  RecordingObserver observer_;
};

TEST_F(PostThreadTest, PostsTheArticleWithLeadingDotsDoubled) {
  server_.store().AddGroup("orvane.test.a");
  // A partial size of 0 posts the article as one piece.
  Outcome outcome = Post(kArticle, 0, Account());
  EXPECT_TRUE(outcome.ok) << outcome.error;
  EXPECT_EQ(outcome.error, "");
  ASSERT_EQ(server_.store().Posted().size(), 1u);
  // The server stores the article with its dots undoubled, while the raw wire text shows that each
  // line starting with a dot got one more.
  EXPECT_EQ(server_.store().Posted()[0], kArticle);
  const std::string raw = server_.Raw(0);
  EXPECT_NE(raw.find("\r\n..\r\n...two dots\r\n..one dot\r\n"), std::string::npos);

  auto progress = observer_.Progress();
  ASSERT_FALSE(progress.empty());
  // Progress counts bytes of the article itself, not of the stuffed wire text: the last report has
  // both sent and total equal to kArticle.size().
  EXPECT_EQ(progress.back().first, kArticle.size());
  EXPECT_EQ(progress.back().second, kArticle.size());
  auto log = observer_.Log();
  EXPECT_NE(std::find(log.begin(), log.end(), "POST"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "QUIT"), log.end());
}

TEST_F(PostThreadTest, ArticleWithoutFinalLineEndIsEndedBeforeTheDot) {
  server_.store().AddGroup("orvane.test.a");
  Outcome outcome = Post(kArticle + "no line end", 0, Account());
  EXPECT_TRUE(outcome.ok) << outcome.error;
  ASSERT_EQ(server_.store().Posted().size(), 1u);
  // The missing CR LF after the last line is added before the terminating dot, so the server
  // stores the article with it.
  EXPECT_EQ(server_.store().Posted()[0], kArticle + "no line end\r\n");
}

TEST_F(PostThreadTest, ServerRefusalsBecomeTheErrorText) {
  struct Case {
    const char* name;
    std::function<void(orvane::test::NntpScript&)> script;
    std::string error;
    int posts;  // POST commands expected
  };
  const std::vector<Case> cases = {
      {"POST refused", [](orvane::test::NntpScript& s) { s.On("POST", "440 posting not allowed"); },
       "440 posting not allowed", 1},
      {"article refused after the dot",
       [](orvane::test::NntpScript& s) {
         // The server accepts POST, reads the whole article, and only then refuses with 441 after
         // the dot.
         s.On("POST", "340 send article").ExpectData().Line("441 posting failed");
       },
       "441 posting failed", 1},
      {"connection cut while sending",
       [](orvane::test::NntpScript& s) { s.On("POST", "340 send article").Reset(); },
       LoadStr(kMsgNetworkError), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedNntpServer server;
    // Each case gets a fresh server that greets, answers MODE READER and then follows the case's
    // script; ExpectAny takes whatever command comes next and answers 205 before closing.
    auto& script = server.AddConnection().Line("200 ready").On("MODE READER", "200 reader");
    c.script(script);
    script.ExpectAny().Line("205 bye").Close();
    TNntpAccount account = Account();
    account.port = server.port();
    // The reply to the final "." comes once the server has read the whole
    // article, which on a slow or loaded machine takes longer than the
    // fixture's time-out; no case here waits for it to run out.
    account.timeoutMs = 120000;
    // Large enough that a cut connection is noticed while sending.
    std::string article = kArticle + MakeBody(2 * 1024 * 1024);
    Outcome outcome = Post(article, 0, account);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error, c.error);
    std::vector<std::string> lines = server.Lines(0);
    // Exactly one POST per case: a refusal or a cut connection is not retried.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "POST"), c.posts);
  }
}

TEST_F(PostThreadTest, FailedLoginIsAFailureEvenWithoutAReply) {
  struct Case {
    const char* name;
    std::function<void(ScriptedNntpServer&)> script;
    TNntpAccount account;
  };
  // Three ways the login goes wrong: a 502 greeting, a 481 answer to AUTHINFO PASS, and a
  // connection closed without any greeting. The first two hand their reply on as the error text;
  // the silent one only needs some error text.
  ScriptedNntpServer refusing;
  refusing.AddConnection().Line("502 no permission").Close();
  ScriptedNntpServer authRefusing;
  authRefusing.AddConnection()
      .Line("200 ready")
      .On("MODE READER", "200 reader")
      .On("AUTHINFO USER me", "381 more")
      .On("AUTHINFO PASS wrong", "481 authentication failed")
      .Close();
  ScriptedNntpServer silent;
  silent.AddConnection().Close();

  TNntpAccount a = Account();
  a.port = refusing.port();
  TNntpAccount b = Account("me", "wrong");
  b.port = authRefusing.port();
  TNntpAccount c = Account();
  c.port = silent.port();

  Outcome outcome = Post(kArticle, 0, a);
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.error, "502 no permission");
  outcome = Post(kArticle, 0, b);
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.error, "481 authentication failed");
  outcome = Post(kArticle, 0, c);
  EXPECT_FALSE(outcome.ok);
  EXPECT_FALSE(outcome.error.empty());
  // None of the three servers may ever receive POST.
  for (ScriptedNntpServer* server : {&refusing, &authRefusing, &silent}) {
    std::vector<std::string> lines = server->Lines(-1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "POST"), 0);
  }
}

TEST_F(PostThreadTest, PartialSeriesIsPostedPartByPart) {
  server_.store().AddGroup("orvane.test.a");
  const std::string body = MakeBody(300 * 1024);
  // A 300 KB body at 64 KB gives five parts, each sent with its own POST on the same connection.
  Outcome outcome = Post(
      "From: t@example.org\r\nNewsgroups: orvane.test.a\r\nSubject: Big\r\n"
      "Message-Id: <big.77@example.org>\r\n\r\n" +
          body,
      64, Account());
  EXPECT_TRUE(outcome.ok) << outcome.error;
  std::vector<std::string> posted = server_.store().Posted();
  ASSERT_EQ(posted.size(), 5u);
  std::string joined;
  for (const std::string& part : posted) joined += BodyOf(part);
  // The joined bodies carry only Subject and Message-Id as inner header; From and Newsgroups are
  // not in it.
  EXPECT_EQ(joined, "Subject: Big\r\nMessage-Id: <big.77@example.org>\r\n\r\n" + body);
  std::vector<std::string> lines = server_.Lines(0);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "POST"), 5);
}

TEST_F(PostThreadTest, DestroyingAnUnstartedThreadDeletesItsFiles) {
  {
    TPostArticleThread thread;
    ASSERT_TRUE(thread.PrepareArticle(Account(), kArticle, 0, folder_.Path()).ok());
    // With partial size 0, PrepareArticle writes exactly one file, which the destructor removes
    // even though Start was never called.
    EXPECT_EQ(folder_.Files().size(), 1u);
  }
  EXPECT_TRUE(folder_.Files().empty());
}

TEST_F(PostThreadTest, DestroyingARunningPostCancelsIt) {
  ScriptedNntpServer server;
  // Answers the greeting and MODE READER, then reads everything without replying, so the thread
  // hangs on the POST reply until its 60 s time-out.
  server.AddConnection().Line("200 ready").On("MODE READER", "200 reader").ExpectAny();
  TNntpAccount account = Account();
  account.port = server.port();
  account.timeoutMs = 60000;
  {
    TPostArticleThread thread;
    ASSERT_TRUE(thread.PrepareArticle(account, kArticle, 0, folder_.Path()).ok());
    thread.Start();
    // Waiting until POST arrives makes sure the destructor runs while the thread is blocked on
    // that reply.
    ASSERT_TRUE(server.WaitForLine("POST", 10000));
  }  // the server never answers POST: destruction must not wait a minute
  EXPECT_TRUE(folder_.Files().empty());
}

// An exception inside the post thread ends the post as failed, never the
// process: the waiter gets the failure and its text, the observer a "!!! "
// line.
TEST_F(PostThreadTest, AnErrorInsideThePostEndsItAsFailed) {
  // A link that logs in and then throws from SendCommand, so the first command of the post raises
  // an exception inside the thread.
  class TThrowingLink final : public TPostLink {
   public:
    bool Login() override { return true; }
    std::string SendCommand(const std::string&) override { throw std::runtime_error("link broke"); }
    bool SendData(std::string_view) override { return true; }
    void Quit() override {}
    void Cancel() override {}
    std::string LastFailure() const override { return {}; }
  };
  {
    TPostArticleThread thread(&observer_);
    ASSERT_TRUE(
        thread.PrepareArticle(std::make_unique<TThrowingLink>(), kArticle, 0, folder_.Path()).ok());
    ASSERT_TRUE(thread.Start());
    ASSERT_TRUE(thread.Finished().Wait(30000));
    EXPECT_FALSE(thread.Succeeded());
    EXPECT_EQ(thread.TakeErrorText(), "link broke");
  }
  // The failure shows up as the observer's only log line: the exception text after "!!! ".
  EXPECT_EQ(observer_.Log(), std::vector<std::string>{"!!! link broke"});
  EXPECT_TRUE(folder_.Files().empty());
}

}  // namespace
}  // namespace orvane::posting
