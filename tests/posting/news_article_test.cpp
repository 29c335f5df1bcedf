// Recognising a news message and converting it into an article; the shared
// header helpers.
#include "plugin/posting/news_article.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugin/posting/header_value.h"

namespace orvane::posting {
namespace {

// Names match without regard to case, and only the first occurrence counts, so "second" is
// ignored. Continuation lines starting with tab or space are joined keeping that leading
// character, spaces after the colon are dropped, and the search stops at the empty line, so "To:"
// below it is not found.
TEST(HeaderValueTest, FirstMatchWithContinuationsUpToTheEmptyLine) {
  const std::vector<std::string> lines = {
      "Subject: one", "NEWSGROUPS:  a,", "\tb,", " c", "Newsgroups: second", "", "To: body"};
  EXPECT_EQ(GetHeaderValue(lines, "newsgroups:"), "a,\tb, c");
  EXPECT_EQ(GetHeaderValue(lines, "Subject:"), "one");
  EXPECT_EQ(GetHeaderValue(lines, "To:"), "");
  EXPECT_EQ(GetHeaderValue(lines, "From:"), "");
}

// Counts as news only with an X-Orvane-Server header in the header block and a To that holds no
// address. Header names ignore case, and a comma list of groups still counts. A server line after
// the blank line, a To without CR LF, or a To after a whitespace-only line all fail.
TEST(IsNewsMessageTest, NeedsServerAndAnAddressFreeTo) {
  struct Case {
    const char* text;
    bool news;
  };
  const Case cases[] = {
      {"X-Orvane-Server: h:119\r\nTo: a.b\r\n\r\nbody\r\n", true},
      {"x-orvane-server: h\r\nX-Orvane-To: a.b\r\nTO: a.b,c.d\r\n\r\n", true},
      {"X-Orvane-Server: h:119\r\nTo: someone@example.org\r\n\r\n", false},
      {"X-Orvane-To: a.b\r\nTo: a.b\r\n\r\n", false},
      {"To: a.b\r\n\r\nX-Orvane-Server: h:119\r\n", false},
      {"X-Orvane-Server: h:119\r\nTo: a.b", false},  // no CR LF: not a line
      {"X-Orvane-Server: h:119\r\n   \r\nTo: a.b\r\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(IsNewsMessage(c.text), c.news);
  }
}

// Holds folded To and Cc, mail-only and server-added headers, and a body with a lone "." line and
// an empty line, so the body can be checked to pass through unchanged.
const std::string kMail =
    "From: Tester <tester@example.org>\r\n"
    "To: orvane.test.a, orvane.test.b,\r\n"
    " orvane.test.c\r\n"
    "Cc: someone@example.org,\r\n"
    " other@example.org\r\n"
    "Bcc: hidden@example.org\r\n"
    "Subject: Hello\r\n"
    "Message-Id: <m.1@example.org>\r\n"
    "References: <a@x> <b@x>\t<c@x>\r\n"
    "In-Reply-To: <c@x>\r\n"
    "X-Orvane-Server: \"Name\" me@news.example.org:8119\r\n"
    "X-Orvane-To: orvane.test.a\r\n"
    "X-Velmo-Ref: folder\\x>12\r\n"
    "Path: a!b\r\n"
    "Lines: 3\r\n"
    "NNTP-Posting-Host: h\r\n"
    "X-Trace: t\r\n"
    "Xref: h a:1\r\n"
    "X-Complaints-To: abuse\r\n"
    "X-Mailer: Velmo with Orvane Plug-In ver. 2.0\r\n"
    "\r\n"
    "Body line\r\n"
    ".\r\n"
    "\r\n"
    "end";

// The folded To becomes Newsgroups with the spaces removed. The listed mail, plugin and server
// headers are dropped, and References is split into one id per line. The server comes from the
// text after "@", split at ":", so the value gives host news.example.org and port 8119.
TEST(BuildNewsArticleTest, AppliesTheHeaderRules) {
  TNewsArticle news = BuildNewsArticle(kMail, false, 0);
  EXPECT_TRUE(news.headerComplete);
  EXPECT_EQ(news.server.host, "news.example.org");
  EXPECT_EQ(news.server.port, 8119);
  EXPECT_EQ(news.newsgroups, "orvane.test.a,orvane.test.b,orvane.test.c");
  EXPECT_EQ(news.article,
            "From: Tester <tester@example.org>\r\n"
            "Newsgroups: orvane.test.a,orvane.test.b,orvane.test.c\r\n"
            "Subject: Hello\r\n"
            "Message-Id: <m.1@example.org>\r\n"
            "References: <a@x>\r\n"
            " <b@x>\r\n"
            " <c@x>\r\n"
            "X-Mailer: Velmo with Orvane Plug-In ver. 2.0\r\n"
            "\r\n"
            "Body line\r\n"
            ".\r\n"
            "\r\n"
            "end");
}

// Message-Id is removed only when dropping is asked for and the partial size is 0; a partial size
// of 64 keeps it.
TEST(BuildNewsArticleTest, MessageIdDroppedOnlyWithoutPartialSize) {
  const std::string mail =
      "Message-Id: <m.1@example.org>\r\nTo: a.b\r\nX-Orvane-Server: h\r\n\r\nbody\r\n";
  struct Case {
    bool drop;
    int partial;
    bool kept;
  };
  for (const Case& c : {Case{false, 0, true}, Case{true, 0, false}, Case{true, 64, true}}) {
    SCOPED_TRACE(std::to_string(c.drop) + "/" + std::to_string(c.partial));
    TNewsArticle news = BuildNewsArticle(mail, c.drop, c.partial);
    EXPECT_EQ(news.article.find("Message-Id:") != std::string::npos, c.kept);
    // The "To" line after a dropped line still becomes Newsgroups.
    EXPECT_NE(news.article.find("Newsgroups: a.b\r\n"), std::string::npos);
    EXPECT_EQ(news.newsgroups, "a.b");
  }
}

// Without an empty line ending the header, headerComplete is false. A missing server leaves the
// host empty, and a To of only spaces gives empty newsgroups while the server is still read.
TEST(BuildNewsArticleTest, ReportsIncompleteAndMissingParts) {
  TNewsArticle incomplete = BuildNewsArticle("To: a.b\r\nX-Orvane-Server: h\r\n", false, 0);
  EXPECT_FALSE(incomplete.headerComplete);
  TNewsArticle noServer = BuildNewsArticle("To: a.b\r\n\r\nbody", false, 0);
  EXPECT_TRUE(noServer.headerComplete);
  EXPECT_EQ(noServer.server.host, "");
  TNewsArticle noGroups = BuildNewsArticle("To:  \r\nX-Orvane-Server: h\r\n\r\n", false, 0);
  EXPECT_EQ(noGroups.newsgroups, "");
  EXPECT_EQ(noGroups.server.host, "h");
}

}  // namespace
}  // namespace orvane::posting
