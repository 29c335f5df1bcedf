/*
 * Checks how a RETR is answered from an overview entry. It covers the header lines built from the
 * entry, the online notice, and the offline path that sends ARTICLE over a FakeNntp session and
 * passes the article on with a rewritten header. Each test builds a Harness whose MailFormEnv
 * collects every byte meant for the host in one string, records log lines and reports the POP side
 * as connected. Scripted answers feed the article in chunks. That way split line ends, a closed
 * server, a vanished host and refusing replies can each be traced to the SendResult and the bytes
 * sent.
 */
#include "plugin/gateway/mail_form.h"

#include <gtest/gtest.h>

#include "plugin/strings/orvanestrings.h"
#include "tests/gateway/fakes.h"

namespace orvane::gateway {
namespace {

using testing::FakeNntp;

// The xref names two groups, so the To header gets two.
TXoverStatus Entry() {
  TXoverStatus e;
  e.group = "comp.x";
  e.number = 7;
  e.subject = "Hi";
  e.from = "Ann <a@x>";
  e.date = "Mon, 1 Jan 2001";
  e.message_id = "<7@x>";
  e.bytes = 100;
  e.lines = 3;
  e.xref = "Xref: host comp.x:7 comp.y:9";
  return e;
}

// A RETR over a scripted session; `out` is every byte the host got.
struct Harness {
  FakeNntp nntp;
  std::string current_group = "comp.x";
  std::string out;
  std::vector<std::string> logs;
  bool pop_connected = true;
  // The constructor wires env to the fields above, so a test can change those fields, or replace
  // env.send, after construction.
  MailFormEnv env;

  Harness() {
    env.nntp = &nntp;
    env.current_group = &current_group;
    env.pump = [] {};
    env.pop_connected = [this] { return pop_connected; };
    env.send = [this](std::string_view bytes) {
      out += bytes;
      return true;
    };
    env.log = [this](const std::string& l) { logs.push_back(l); };
  }
  // The host's view: the "+OK" line and the message after it.
  std::string Message() const { return out.substr(out.find("\r\n") + 2); }
  std::string OkLine() const { return out.substr(0, out.find("\r\n")); }
};

TEST(OverviewHeadersTest, FieldsInOrderAndToFromXref) {
  std::vector<std::string> lines;
  // Empty fields are left out, except Lines and Bytes. To lists the groups named in the xref, and
  // X-Orvane-To is the entry's own group.
  BuildOverviewHeaders(Entry(), lines, "news.example:119");
  EXPECT_EQ(lines,
            (std::vector<std::string>{
                "From: Ann <a@x>", "Date: Mon, 1 Jan 2001", "Newsgroups: comp.x", "Subject: Hi",
                "Message-Id: <7@x>", "Lines: 3", "Bytes: 100", "Xref: host comp.x:7 comp.y:9",
                "To: comp.x,comp.y", "X-Orvane-Server: news.example:119", "X-Orvane-To: comp.x"}));

  TXoverStatus bare;  // an xref value without its field name stays a header line
  bare.xref = "host a:1";
  lines.clear();
  // No To line comes from this xref.
  BuildOverviewHeaders(bare, lines, "h:119");
  EXPECT_EQ(lines, (std::vector<std::string>{"Lines: 0", "Bytes: 0", "Xref: host a:1",
                                             "X-Orvane-Server: h:119", "X-Orvane-To: "}));
}

TEST(OverviewHeadersTest, TopTextEndsWithEmptyLineAndDot) {
  std::string text = TopMessageText(Entry(), "h:119");
  EXPECT_EQ(text.substr(0, 17), "From: Ann <a@x>\r\n");
  // 26 characters: the last header with its CR LF (21), the empty line (2) and the dot line (3).
  EXPECT_EQ(text.substr(text.size() - 26), "X-Orvane-To: comp.x\r\n\r\n.\r\n");
}

TEST(FoldNewsgroupsTest, OneGroupPerLine) {
  EXPECT_EQ(FoldNewsgroups("a"), std::vector<std::string>{"To: a"});
  // The value is trimmed, and every line but the last keeps its comma.
  EXPECT_EQ(FoldNewsgroups(" a,b,c "), (std::vector<std::string>{"To: a,", " b,", " c"}));
  // A trailing comma leaves no empty group line.
  EXPECT_EQ(FoldNewsgroups("a,b,"), (std::vector<std::string>{"To: a,", " b,"}));
}

TEST(SendMessageTest, OnlineIsHeaderOnlyWithoutNntpTraffic) {
  Harness h;
  h.env.online = true;
  // Online, the host gets only a notice built from the overview, and no command goes to the
  // session.
  EXPECT_EQ(SendMessage(h.env, Entry()), SendResult::kComplete);
  EXPECT_TRUE(h.nntp.sent.empty());
  const std::string msg = h.Message();
  // The octet count in the +OK line is the exact size of what follows it.
  EXPECT_EQ(h.OkLine(), "+OK " + std::to_string(msg.size()) + " octets");
  EXPECT_NE(msg.find("X-Orvane-To: comp.x\r\nX-Orvane-Status: 0\r\n\r\n"), std::string::npos);
  const std::string body =
      LoadStr(65252) + "\r\n" + LoadStr(65253) + "\r\nnews:///Orvane_SwitchToOnline\r\n.\r\n";
  EXPECT_EQ(msg.substr(msg.size() - body.size()), body);
}

TEST(SendMessageTest, NothingWithoutSession) {
  Harness h;
  // Nothing reaches the host while the session is down.
  h.nntp.connected = false;
  EXPECT_EQ(SendMessage(h.env, Entry()), SendResult::kNotConnected);
  EXPECT_TRUE(h.out.empty());
}

const char kArticle[] =
    "Path: a!b\r\n"
    "From: Ann <a@x>\r\n"
    "Newsgroups: a,b,c\r\n"
    "In-Reply-To: <6@x>\r\n"
    "NNTP-Posting-Date: Mon, 1 Jan 2001 \r\n"
    "Subject: Hi\r\n"
    "\r\n"
    "Body line\r\n"
    "..dot-stuffed\r\n"
    ".\r\n";

TEST(SendMessageTest, OfflineRewritesTheHeader) {
  for (bool ignore : {false, true}) {
    SCOPED_TRACE(ignore);
    Harness h;
    h.env.ignore_in_reply_to = ignore;
    // A reply line plus one chunk that holds the whole article.
    h.nntp.script["ARTICLE 7"] = {"220 7 <7@x>\r\n", {}, {kArticle}};
    EXPECT_EQ(SendMessage(h.env, Entry()), SendResult::kComplete);
    EXPECT_EQ(h.nntp.sent, std::vector<std::string>{"ARTICLE 7"});  // group already current
    // With ignore_in_reply_to set, the header is kept but renamed, which adds 2 bytes.
    const std::string irt = ignore ? "X-In-Reply-To: <6@x>\r\n" : "In-Reply-To: <6@x>\r\n";
    const std::string expected = "Path: a!b\r\nFrom: Ann <a@x>\r\nNewsgroups: a,b,c\r\n" + irt +
                                 "NNTP-Posting-Date: Mon, 1 Jan 2001 \r\nSubject: Hi\r\n"
                                 "To: a,\r\n b,\r\n c\r\n"
                                 "Received: ;Mon, 1 Jan 2001\r\n"
                                 "X-Orvane-Server: news.example:119\r\nX-Orvane-To: comp.x\r\n\r\n"
                                 "Body line\r\n..dot-stuffed\r\n.\r\n";
    EXPECT_EQ(h.Message(), expected);
    // Estimate: overview bytes, the routing headers and what the rewriting added.
    size_t size = 100 + (33 + 2) + (19 + 2) + (ignore ? 2 : 0);
    // Each added line counts with its CR LF; for example, "To: a," counts 6 + 2.
    for (const char* added : {"To: a,", " b,", " c", "Received: ;Mon, 1 Jan 2001"}) {
      size += std::string(added).size() + 2;
    }
    EXPECT_EQ(h.OkLine(), "+OK " + std::to_string(size) + " octets");
    // The whole article came with the header's end: no further read.
    EXPECT_EQ(h.nntp.data_reads, 1);
  }
}

TEST(SendMessageTest, OneNewsgroupAndNoPostingDate) {
  Harness h;
  // With one group the To header fits on one line, and without NNTP-Posting-Date no Received line
  // is added.
  h.nntp.script["ARTICLE 7"] = {"220 ok\r\n", {}, {"Newsgroups: a\r\n\r\nx\r\n.\r\n"}};
  EXPECT_EQ(SendMessage(h.env, Entry()), SendResult::kComplete);
  EXPECT_EQ(h.Message(),
            "Newsgroups: a\r\nTo: a\r\nX-Orvane-Server: news.example:119\r\n"
            "X-Orvane-To: comp.x\r\n\r\nx\r\n.\r\n");
}

TEST(SendMessageTest, ChunkBoundariesInsideHeaderEndAndTerminator) {
  // Split points through "CR LF CR LF" and through "CR LF . CR LF".
  const std::string article = "Subject: s\r\n\r\nline one\r\nline two\r\n.\r\n";
  const size_t header_end = article.find("\r\n\r\n");
  const size_t dot = article.size() - 5;
  // cut1 falls after the first, second or third byte of the CR LF CR LF. cut2 falls after the
  // first to fourth byte of the final CR LF . CR LF, which starts at dot.
  for (size_t cut1 : {header_end + 1, header_end + 2, header_end + 3}) {
    for (size_t cut2 : {dot + 1, dot + 2, dot + 3, dot + 4}) {
      SCOPED_TRACE(std::to_string(cut1) + "/" + std::to_string(cut2));
      Harness h;
      h.nntp.script["ARTICLE 7"] = {"220 ok\r\n",
                                    {},
                                    {article.substr(0, cut1), article.substr(cut1, cut2 - cut1),
                                     article.substr(cut2), "NEVER READ"}};
      EXPECT_EQ(SendMessage(h.env, Entry()), SendResult::kComplete);
      // Reading stops at the terminator, so the fourth chunk is never read.
      EXPECT_EQ(h.nntp.data_reads, 3);
      const std::string msg = h.Message();
      EXPECT_EQ(msg.substr(msg.find("\r\n\r\n")), "\r\n\r\nline one\r\nline two\r\n.\r\n");
    }
  }
}

TEST(SendMessageTest, LfOnlyServerGetsCrLfLines) {
  Harness h;
  // The reply and every line end in a bare LF; each line reaches the host with CR LF.
  h.nntp.script["ARTICLE 7"] = {"220 ok\n", {}, {"Subject: s\nNewsgroups: a,b\n\nbody\n", ".\n"}};
  EXPECT_EQ(SendMessage(h.env, Entry()), SendResult::kComplete);
  EXPECT_EQ(h.Message(),
            "Subject: s\r\nNewsgroups: a,b\r\nTo: a,\r\n b\r\n"
            "X-Orvane-Server: news.example:119\r\nX-Orvane-To: comp.x\r\n\r\nbody\r\n.\r\n");
}

// Line ends split by chunk boundaries: a CR at a chunk's end and its LF at
// the next chunk's start stay one CR LF; a bare LF at a chunk's start gets
// its CR.
TEST(SendMessageTest, LineEndsAcrossChunksAreFixedOnce) {
  Harness h;
  h.nntp.script["ARTICLE 7"] = {
      "220 ok\r\n", {}, {"Subject: s\r\n\r\none\r", "\ntwo", "\nthree\n\nfour\r\n", ".\r\n"}};
  EXPECT_EQ(SendMessage(h.env, Entry()), SendResult::kComplete);
  const std::string msg = h.Message();
  // The CR that ends the first chunk is not doubled, and the LF that starts the second chunk gets
  // no second CR.
  EXPECT_EQ(msg.substr(msg.find("\r\n\r\n")), "\r\n\r\none\r\ntwo\r\nthree\r\n\r\nfour\r\n.\r\n");
}

TEST(SendMessageTest, ServerClosingInTheBodyLeavesTheMessageUnfinished) {
  Harness h;
  // The second chunk breaks off mid-line, and after it reads fail as on a time-out.
  h.nntp.script["ARTICLE 7"] = {"220 ok\r\n", {}, {"Subject: s\r\n\r\npart one\r\n", "par"}};
  EXPECT_EQ(SendMessage(h.env, Entry()), SendResult::kBroken);
  EXPECT_EQ(h.logs, std::vector<std::string>{"!!! Read Aborted"});
  // The broken session is shut with Quit.
  EXPECT_TRUE(h.nntp.quit);
  // The host never sees an end of message, so it cannot store a cut article
  // as complete.
  EXPECT_EQ(h.out.substr(h.out.size() - 13), "part one\r\npar");
  EXPECT_EQ(h.out.find("\r\n.\r\n"), std::string::npos);
}

TEST(SendMessageTest, HostGoneDuringTheBodyStopsTheStream) {
  Harness h;
  h.nntp.script["ARTICLE 7"] = {"220 ok\r\n", {}, {"Subject: s\r\n\r\na\r\n", "b\r\n", ".\r\n"}};
  int sends = 0;  // the first carries the reply line, the header and "a"
  // Only the first send succeeds, so the stream stops after the second chunk and the third chunk
  // is never read.
  h.env.send = [&](std::string_view) { return ++sends < 2; };
  EXPECT_EQ(SendMessage(h.env, Entry()), SendResult::kBroken);
  EXPECT_EQ(h.nntp.data_reads, 2);
}

TEST(SendMessageTest, Refusals) {
  // The article is gone or refused for good: the host gets a message that
  // says so in its place.
  for (const char* gone :
       {"430 no such article", "423 no article with that number", "502 access denied"}) {
    SCOPED_TRACE(gone);
    Harness h;
    // The space before CR LF is trimmed from the reply quoted in the notice.
    h.nntp.script["ARTICLE 7"] = {std::string(gone) + " \r\n", {}, {}};
    EXPECT_EQ(SendMessage(h.env, Entry()), SendResult::kComplete);
    const std::string msg = h.Message();
    EXPECT_EQ(h.OkLine(), "+OK " + std::to_string(msg.size()) + " octets");
    EXPECT_NE(msg.find("X-Orvane-To: comp.x\r\n\r\n" + LoadStr(65256) + "\r\nNNTP Result: " + gone +
                       "\r\n.\r\n"),
              std::string::npos);
    // Unlike the online notice, this one has no X-Orvane-Status header.
    EXPECT_EQ(msg.find("X-Orvane-Status"), std::string::npos);
  }
  // A refusal that will likely pass: an error for this message only, so the
  // host asks again next poll instead of keeping a notice for the article.
  for (const char* passing : {"400 service temporarily unavailable", "403 internal fault",
                              "480 authentication required"}) {
    SCOPED_TRACE(passing);
    Harness h;
    h.nntp.script["ARTICLE 7"] = {std::string(passing) + "\r\n", {}, {}};
    EXPECT_EQ(SendMessage(h.env, Entry()), SendResult::kError);
    // The host gets a -ERR line quoting the server's reply and nothing else.
    EXPECT_EQ(h.out, "-ERR " + std::string(passing) + "\r\n");
    EXPECT_EQ(h.logs, std::vector<std::string>{"!!! Cannot get article - " + std::string(passing)});
  }
  {  // another group is selected first; refused
    Harness h;
    h.current_group = "other";
    // A 411 reply to GROUP ends the request with an error.
    h.nntp.script["GROUP comp.x"] = {"411 no\r\n", {}, {}};
    EXPECT_EQ(SendMessage(h.env, Entry()), SendResult::kError);
    EXPECT_EQ(h.out, "-ERR Cannot set group - comp.x\r\n");
    EXPECT_EQ(h.logs, std::vector<std::string>{"!!! Cannot set group - comp.x"});
  }
  {  // no reply to ARTICLE
    Harness h;
    // With no script entry for ARTICLE, the reply is empty.
    EXPECT_EQ(SendMessage(h.env, Entry()), SendResult::kError);
    EXPECT_EQ(h.out, "-ERR Nothing Response ARTICLE\r\n");
    EXPECT_EQ(h.logs, std::vector<std::string>{"!!! Nothing Response ARTICLE"});
  }
  {  // the header stops coming
    Harness h;
    // The header's first line arrives, then reads fail before the empty line that would end the
    // header.
    h.nntp.script["ARTICLE 7"] = {"220 ok\r\n", {}, {"Subject: s\r\n"}};
    EXPECT_EQ(SendMessage(h.env, Entry()), SendResult::kError);
    EXPECT_EQ(h.out, "-ERR Readln Aborted\r\n");
    EXPECT_EQ(h.logs, std::vector<std::string>{"!!! Readln Aborted"});
    EXPECT_TRUE(h.nntp.quit);
  }
}

TEST(SendMessageTest, ArticleByMessageIdAndGroupSelection) {
  Harness h;
  TXoverStatus e = Entry();
  // A group of "/" makes ARTICLE ask for the message-id, and no GROUP is sent.
  e.group = "/";
  h.nntp.script["ARTICLE <7@x>"] = {"220 ok\r\n", {}, {"Subject: s\r\n\r\n.\r\n"}};
  EXPECT_EQ(SendMessage(h.env, e), SendResult::kComplete);
  EXPECT_EQ(h.nntp.sent, std::vector<std::string>{"ARTICLE <7@x>"});
  EXPECT_NE(h.out.find("X-Orvane-To: /\r\n"), std::string::npos);

  Harness g;
  g.current_group = "COMP.X";  // the same group, other case: no GROUP
  g.nntp.script["ARTICLE 7"] = {"220 ok\r\n", {}, {"S: s\r\n\r\n.\r\n"}};
  SendMessage(g.env, Entry());
  EXPECT_EQ(g.nntp.sent, std::vector<std::string>{"ARTICLE 7"});

  Harness o;
  o.current_group = "other";
  // A 211 reply selects the group, and current_group is updated to it.
  o.nntp.script["GROUP comp.x"] = {"211 1 1 9 comp.x\r\n", {}, {}};
  o.nntp.script["ARTICLE 7"] = {"220 ok\r\n", {}, {"S: s\r\n\r\n.\r\n"}};
  EXPECT_EQ(SendMessage(o.env, Entry()), SendResult::kComplete);
  EXPECT_EQ(o.nntp.sent, (std::vector<std::string>{"GROUP comp.x", "ARTICLE 7"}));
  EXPECT_EQ(o.current_group, "comp.x");
}

}  // namespace
}  // namespace orvane::gateway
