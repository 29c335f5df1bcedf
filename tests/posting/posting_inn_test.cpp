// Posting through the whole road against the real INN server of
// scripts/inn/start-inn.sh, and reading the articles back with ARTICLE.
// Skipped when ORVANE_INN_PORT is not set.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/message_box.h"
#include "plugin/nntp/orvanesock.h"
#include "plugin/posting/header_value.h"
#include "plugin/posting/news_post.h"
#include "plugin/posting/partial_splitter.h"
#include "plugin/strings/text_util.h"
#include "tests/posting/fake_news_host.h"
#include "tests/posting/test_support.h"

namespace orvane::posting {
namespace {

class PostingInnTest : public ::testing::Test {
 protected:
  // Skips the test when no server port is set. Otherwise it clears the recorded message boxes, so
  // a box text printed on failure comes from this test, and fills the posting context with the
  // fake host, the scratch folder and a 20 s time-out.
  void SetUp() override {
    const char* port = std::getenv("ORVANE_INN_PORT");
    if (port == nullptr || *port == '\0') GTEST_SKIP() << "ORVANE_INN_PORT is not set";
    port_ = std::atoi(port);
    plat::ClearShownMessageBoxes();
    context_.host = &host_;
    context_.tempPath = temp_.Path();
    context_.timeoutMs = 20000;
    context_.versionText = "2.0";
  }

  // A Message-Id no earlier run has used.
  static std::string UniqueId(const std::string& tag) {
    // Microseconds since the epoch plus the process id keep identifiers apart between runs and
    // between processes running at once.
    auto now = std::chrono::system_clock::now().time_since_epoch();
    return "<orvane-" + tag + "-" +
           std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(now).count()) +
           "." + std::to_string(::getpid()) + "@orvane.test>";
  }

  // A mail-style message as the posting road takes it in: the groups come in a To line folded over
  // two lines, next to Cc, Bcc and private X- lines, which the first test expects to be turned
  // into news header lines or dropped.
  std::string Mail(const std::string& messageId, const std::string& body) {
    return "From: Orvane Tester <tester@orvane.test>\r\n"
           "To: orvane.test.post, orvane.test.a,\r\n"
           " orvane.test.b\r\n"
           "Cc: copy@orvane.test\r\n"
           "Bcc: blind@orvane.test\r\n"
           "Subject: Posting road\r\n"
           "Message-Id: " +
           messageId +
           "\r\n"
           "References: <a1@orvane.test> <a3@orvane.test>\r\n"
           "X-Velmo-Ref: News\\m>12\r\n"
           "X-Mailer: Velmo 2.0 with Orvane Plug-In ver. 2.0\r\n"
           "X-Orvane-Server: 127.0.0.1:" +
           std::to_string(port_) +
           "\r\n"
           "X-Orvane-To: orvane.test.post\r\n"
           "\r\n" +
           body;
  }

  // The article as the server gives it: header lines and unstuffed body.
  bool ReadArticle(const std::string& messageId, std::vector<std::string>& header,
                   std::string& body) {
    // Fetches the article by Message-Id on a fresh connection and requires a 220 reply; it returns
    // false if the connection ends before the terminating "." line.
    TOrvaneSock sock;
    sock.Host = "127.0.0.1";
    sock.Port = port_;
    sock.TimeOut = 20000;
    if (!sock.Login()) return false;
    std::string reply = sock.SendCommand("ARTICLE " + messageId);
    if (reply.substr(0, 3) != "220") {
      sock.Quit();
      return false;
    }
    header.clear();
    body.clear();
    bool inHeader = true;
    std::string line;
    while (sock.ReadLine(line)) {
      // Strips the line end, so a bare CR LF or LF becomes the empty line that ends the header.
      std::string text = line.substr(0, line.find_last_not_of("\r\n") + 1);
      if (line == "\r\n" || line == "\n") text.clear();
      // The end test comes before unstuffing: a body line sent as ".." becomes "." only below and
      // must not be taken for the end.
      if (text == ".") {
        sock.Quit();
        return true;
      }
      if (inHeader) {
        if (text.empty()) {
          inHeader = false;
        } else {
          header.push_back(text);
        }
        continue;
      }
      if (!text.empty() && text[0] == '.') text.erase(0, 1);
      body += text + "\r\n";
    }
    return false;
  }

  int port_ = 0;
  test::FakeNewsHost host_;
  test::ScratchFolder temp_;
  TPostingContext context_;
};

TEST_F(PostingInnTest, PostedArticleReadsBackAsConverted) {
  const std::string id = UniqueId("post");
  const std::string body = "First line\r\n.\r\n..two dots\r\nLast line\r\n";
  ASSERT_EQ(OnSendNews(context_, Mail(id, body)), kSendPosted)
      << (plat::ShownMessageBoxes().empty() ? "" : plat::ShownMessageBoxes()[0].text);
  EXPECT_TRUE(temp_.Files().empty());

  std::vector<std::string> header;
  std::string readBody;
  ASSERT_TRUE(ReadArticle(id, header, readBody));
  EXPECT_EQ(readBody, body);
  // The groups of the folded To line arrive as one Newsgroups value, joined by commas without
  // blanks.
  EXPECT_EQ(GetHeaderValue(header, "Newsgroups:"), "orvane.test.post,orvane.test.a,orvane.test.b");
  // The single-line References of the mail is posted folded, with its first identifier on the
  // References line and the second on the continuation line after it.
  auto references = std::find(header.begin(), header.end(), "References: <a1@orvane.test>");
  ASSERT_NE(references, header.end());
  ASSERT_NE(references + 1, header.end());
  EXPECT_EQ(strings::Trim(*(references + 1)), "<a3@orvane.test>");
  EXPECT_EQ(GetHeaderValue(header, "X-Mailer:"), "Velmo 2.0 with Orvane Plug-In ver. 2.0");
  for (const std::string& line : header) {
    // No Cc, Bcc or private X- line reaches the server, in any letter case.
    for (const char* banned : {"cc:", "bcc:", "x-orvane-", "x-velmo-"}) {
      EXPECT_FALSE(strings::StartsWithNoCase(line, banned)) << line;
    }
  }
}

TEST_F(PostingInnTest, PartialSeriesJoinsBackByteForByte) {
  const std::string id = UniqueId("partial");
  const std::string body = test::MakeBody(300 * 1024);
  context_.partialSizeKb = 64;
  ASSERT_EQ(OnSendNews(context_, Mail(id, body)), kSendPosted)
      << (plat::ShownMessageBoxes().empty() ? "" : plat::ShownMessageBoxes()[0].text);
  EXPECT_TRUE(temp_.Files().empty());

  std::string joined;
  int total = 0;
  // total stays 0 until the first part is read, which keeps the loop going; from then on, that
  // part's Content-Type sets how many parts to fetch.
  for (int k = 0; total == 0 || k < total; ++k) {
    SCOPED_TRACE(k);
    std::vector<std::string> header;
    std::string part;
    ASSERT_TRUE(ReadArticle(PartIdentifier(id, k), header, part));
    std::string type = GetHeaderValue(header, "Content-Type:");
    std::size_t at = type.find("total=");
    ASSERT_NE(at, std::string::npos) << type;
    total = std::atoi(type.c_str() + at + 6);
    EXPECT_NE(type.find("number=" + std::to_string(k + 1) + ";"), std::string::npos);
    EXPECT_NE(type.find("id=" + id), std::string::npos);
    EXPECT_EQ(GetHeaderValue(header, "References:"), k == 0 ? "" : PartIdentifier(id, k - 1));
    joined += part;
  }
  EXPECT_EQ(total, 5);
  // The inner header keeps only Subject and Message-Id; From, To and the X- lines are not in it.
  EXPECT_EQ(joined, "Subject: Posting road\r\nMessage-Id: " + id + "\r\n\r\n" + body);
}

}  // namespace
}  // namespace orvane::posting
