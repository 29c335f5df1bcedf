/*
 * Tests for TArticleCollector, which walks a scripted NNTP session (FakeNntp) and builds an index
 * of articles to offer, sending listing lines, progress and log text through callbacks. Each
 * group's read marks live as one string in a FakeState. Harness connects both fakes and recording
 * lambdas into one CollectEnv, which each test then edits before building a collector from it. A
 * group's value has the form "[low-high]marks/wanted": the server range last seen, the numbers
 * already handled, and an optional count of older articles still wanted. CollectGroup rewrites
 * that value in place, and Collect handles requests and then groups from the state's keys.
 */
#include "plugin/gateway/collector.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/message_box.h"
#include "tests/gateway/fakes.h"

namespace orvane::gateway {
namespace {

using testing::FakeNntp;
using testing::FakeState;

// Builds one tab-separated XOVER line: number, subject, author, date, message-id, empty
// references, byte count, 20 lines and an Xref. The line ends in CRLF, as a server sends it.
std::string Overview(long long n, long long bytes = 1000) {
  return std::to_string(n) + "\tSubject " + std::to_string(n) + "\ta@b\tdate\t<" +
         std::to_string(n) + "@x>\t\t" + std::to_string(bytes) +
         "\t20\tXref: h g:" + std::to_string(n) + "\r\n";
}

// A collection over a scripted session, recording what reached the host.
struct Harness {
  FakeNntp nntp;
  FakeState state;
  TStringListStream index;
  std::string current_group;
  std::vector<std::string> listing, logs, progress;
  bool pop_connected = true;
  CollectEnv env;

  // pump does nothing. pop_connected is read through the field on each call, so a test can flip it
  // in the middle of a listing.
  Harness() {
    env.nntp = &nntp;
    env.state = &state;
    env.index = &index;
    env.current_group = &current_group;
    env.pump = [] {};
    env.pop_connected = [this] { return pop_connected; };
    env.send_line = [this](const std::string& l) { listing.push_back(l); };
    env.progress = [this](const std::string& t) { progress.push_back(t); };
    env.log = [this](const std::string& l) { logs.push_back(l); };
  }

  // Reads the index back in order and returns the article number of each entry, which is the order
  // in which articles were offered.
  std::vector<long long> OfferedNumbers() {
    std::vector<long long> numbers;
    std::string line;
    for (size_t i = 0; i < index.Count(); ++i) {
      index.Get(i, line);
      numbers.push_back(ParseEntryLine(line).number);
    }
    return numbers;
  }
};

struct GroupCase {
  const char* name;
  int expire;
  // The group's value before collecting; an empty value means a group never collected.
  const char* stored;
  const char* group_reply;
  const char* xover;  // expected command, "" when none may be sent
  std::vector<long long> overview;
  std::vector<long long> offered;
  const char* stored_after;
};

TEST(CollectGroupTest, RangesGapsAndSuffixes) {
  // Example, "fresh group": expire 100 and a server range of 1-5000 ask for 4901-5000. Numbers
  // 4901, 4903 and 5000 are offered unmarked, and the gaps 4902 and 4904-4999 are marked so they
  // are not asked for again. "/N" asks for N more below the lowest mark. "/0" asks for the whole
  // range. Expire 0 asks for everything.
  const GroupCase cases[] = {
      {"fresh group",
       100,
       "",
       "211 5000 1 5000 g",
       "XOVER 4901-5000",
       {4901, 4903, 5000},
       {4901, 4903, 5000},
       "[1-5000]4902,4904-4999"},
      {"new articles only",
       100,
       "[1-5000]4901-5000",
       "211 5003 1 5003 g",
       "XOVER 5001-5003",
       {5001, 5002, 5003},
       {5001, 5002, 5003},
       "[1-5003]4901-5000"},
      {"more wanted below first",
       100,
       "[1-5000]1-5000/50",
       "211 5000 1 5000 g",
       "",
       {},
       {},
       "[1-5000]1-5000"},
      {"fifty more wanted",
       100,
       "[1-5000]4901-5000/50",
       "211 5000 1 5000 g",
       "XOVER 4851-5000",
       {4851, 4852, 4853, 4901, 4902},
       {4851, 4852, 4853},
       "[1-5000]4854-5000"},
      {"all wanted",
       100,
       "[1-10]5-10/0",
       "211 10 1 10 g",
       "XOVER 1-10",
       {1, 2, 3, 4},
       {1, 2, 3, 4},
       "[1-10]5-10"},
      {"expire 0", 0, "", "211 3 7 9 g", "XOVER 7-9", {7, 8, 9}, {7, 8, 9}, "[7-9]"},
      {"empty group", 100, "[1-5]3/20", "211 0 0 0 g", "", {}, {}, "[1-5]3"},
      {"gaps around listed",
       5,
       "",
       "211 5 10 14 g",
       "XOVER 10-14",
       {11, 14},
       {11, 14},
       "[10-14]10,12-13"},
      {"one new article",
       100,
       "[1-5000]1-4999",
       "211 5000 1 5000 g",
       "XOVER 5000",
       {5000},
       {5000},
       "[1-5000]1-4999"},
      {"marks above a lowered end",
       100,
       "[1-5000]1-5000",
       "211 10 1 4000 g",
       "",
       {},
       {},
       "[1-4000]1-4000"},
      {"open range", 100, "[1-90]1-", "211 100 1 100 g", "", {}, {}, "[1-100]1-100"},
      {"bogus number beyond last",
       100,
       "",
       "211 3 1 3 g",
       "XOVER 1-3",
       {1, 4000000000LL},
       {1, 4000000000LL},
       "[1-3]2-3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Harness h;
    h.env.expire = c.expire;
    h.nntp.script["GROUP g"] = {c.group_reply, {}, {}};
    // An empty xover means the collector must send no XOVER, so no answer is scripted and any
    // XOVER it sent would go unanswered.
    if (*c.xover) {
      FakeNntp::Answer answer{"224 overview follows\r\n", {}, {}};
      for (long long n : c.overview) answer.lines.push_back(Overview(n));
      // The lone dot ends the multi-line XOVER answer.
      answer.lines.push_back(".\r\n");
      h.nntp.script[c.xover] = answer;
    }
    std::string list = c.stored;
    EXPECT_EQ(h.env.expire, c.expire);
    TArticleCollector collector(h.env);
    EXPECT_EQ(collector.CollectGroup("g", list), kCollectNext);
    std::vector<std::string> expected_sent{"GROUP g"};
    if (*c.xover) expected_sent.push_back(c.xover);
    EXPECT_EQ(h.nntp.sent, expected_sent);
    EXPECT_EQ(h.OfferedNumbers(), c.offered);
    EXPECT_EQ(list, c.stored_after);
    // One listing line goes to the host for each offered article.
    EXPECT_EQ(h.listing.size(), c.offered.size());
  }
}

TEST(CollectGroupTest, ListingLinesCarryIndexNumberAndEstimatedSize) {
  Harness h;
  h.nntp.script["GROUP comp.x"] = {"211 2 1 2 comp.x\r\n", {}, {}};
  h.nntp.script["XOVER 1-2"] = {"224 ok\r\n", {Overview(1, 500), Overview(2, 700), ".\r\n"}, {}};
  std::string list;
  TArticleCollector(h.env).CollectGroup("comp.x", list);
  // 500 + "X-Orvane-Server: news.example:119" + 2 + "X-Orvane-To: comp.x" + 2
  const int extra = 33 + 2 + 19 + 2;
  EXPECT_EQ(h.listing, (std::vector<std::string>{"1 " + std::to_string(500 + extra),
                                                 "2 " + std::to_string(700 + extra)}));
  // Selecting the group records it as the session's current group.
  EXPECT_EQ(h.current_group, "comp.x");
  EXPECT_EQ(h.progress, (std::vector<std::string>{"comp.x 1 found", "comp.x 2 found"}));
  std::string line;
  ASSERT_TRUE(h.index.Get(0, line));
  TXoverStatus e = ParseEntryLine(line);
  EXPECT_EQ(e.group, "comp.x");
  EXPECT_EQ(e.message_id, "<1@x>");
  EXPECT_EQ(e.bytes, 500);
  EXPECT_EQ(e.xref, "Xref: h g:1");
}

// A 411 reply removes the group both from its value and from the server's group file, leaving the
// other names in order. A 480 reply changes neither.
TEST(CollectGroupTest, GroupRefusals) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / "orvane_gateway_groupfile";
  fs::create_directories(dir);
  const std::string file = (dir / "news.example119.group").string();
  auto write_file = [&] { std::ofstream(file, std::ios::binary) << "a.b\r\ng\r\ng.h\r\n"; };
  auto read_file = [&] {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };

  {  // no such group: the group is gone, with its marks
    Harness h;
    write_file();
    h.env.group_file = file;
    h.nntp.script["GROUP g"] = {"411 no such group\r\n", {}, {}};
    std::string list = "[1-9]1-9";
    EXPECT_EQ(TArticleCollector(h.env).CollectGroup("g", list), kCollectNext);
    EXPECT_EQ(list, "");
    EXPECT_EQ(read_file(), "a.b\r\ng.h\r\n");
    EXPECT_EQ(h.logs, std::vector<std::string>{"!!! Cannot set group - g"});
  }
  {  // a passing refusal keeps the read marks and the group list
    Harness h;
    write_file();
    h.env.group_file = file;
    h.nntp.script["GROUP g"] = {"480 authentication required\r\n", {}, {}};
    std::string list = "[1-9]1-9";
    EXPECT_EQ(TArticleCollector(h.env).CollectGroup("g", list), kCollectNext);
    EXPECT_EQ(list, "[1-9]1-9");
    EXPECT_EQ(read_file(), "a.b\r\ng\r\ng.h\r\n");
  }
  // The temporary directory is removed so that later runs start from the same file.
  fs::remove_all(dir);
}

TEST(CollectGroupTest, OverviewFailures) {
  {  // no reply to XOVER
    Harness h;
    h.nntp.script["GROUP g"] = {"211 2 1 2 g\r\n", {}, {}};
    std::string list;
    // With no scripted answer, XOVER gets no reply. The collector logs the failure, quits the
    // session and returns kCollectStop.
    EXPECT_EQ(TArticleCollector(h.env).CollectGroup("g", list), kCollectStop);
    EXPECT_EQ(h.logs, std::vector<std::string>{"!!! Nothing Response XOVER - g"});
    EXPECT_TRUE(h.nntp.quit);
    EXPECT_EQ(list, "");
  }
  {  // the listing stops coming: entries already listed stay
    Harness h;
    h.nntp.script["GROUP g"] = {"211 2 1 2 g\r\n", {}, {}};
    h.nntp.script["XOVER 1-2"] = {"224 ok\r\n", {Overview(1)}, {}};
    // The listing ends without its dot line. The one entry already received stays in the index.
    std::string list = "/5";
    EXPECT_EQ(TArticleCollector(h.env).CollectGroup("g", list), kCollectStop);
    EXPECT_EQ(h.logs, std::vector<std::string>{"!!! Readln Aborted"});
    EXPECT_TRUE(h.nntp.quit);
    EXPECT_EQ(h.index.Count(), 1u);
  }
  {  // the host hangs up during the listing
    Harness h;
    h.nntp.script["GROUP g"] = {"211 2 1 2 g\r\n", {}, {}};
    h.nntp.script["XOVER 1-2"] = {"224 ok\r\n", {Overview(1), Overview(2), ".\r\n"}, {}};
    // Sending the first listing line marks the host as disconnected, so the collector stops before
    // reading further.
    h.env.send_line = [&](const std::string&) { h.pop_connected = false; };
    std::string list;
    EXPECT_EQ(TArticleCollector(h.env).CollectGroup("g", list), kCollectStop);
    EXPECT_EQ(h.logs, std::vector<std::string>{"!!! Readln Aborted"});
  }
  {  // an error reply to XOVER brings no listing: no wait, the value stays as it was
    Harness h;
    h.nntp.script["GROUP g"] = {"211 2 1 2 g\r\n", {}, {}};
    h.nntp.script["XOVER 1-2"] = {"423 no articles in that range\r\n", {}, {}};
    // A 423 error reply is no failure: the value, including "/5", is unchanged, and the session
    // goes on with kCollectNext.
    std::string list = "[1-1]/5";
    EXPECT_EQ(TArticleCollector(h.env).CollectGroup("g", list), kCollectNext);
    EXPECT_EQ(list, "[1-1]/5");
    EXPECT_FALSE(h.nntp.quit);
  }
}

TEST(CollectTest, RequestsFirstAndARequestWithValueOneEndsThePoll) {
  Harness h;
  // "/UserID" is no group. The message-id key is a request: it is served first, and because its
  // value is 1 the poll ends before either group is selected. The request key is removed once
  // served.
  h.state.keys = {{"/UserID", "me"}, {"b.group", ""}, {"<m1@x>", "1"}, {"A.group", ""}};
  h.nntp.script["HEAD <m1@x>"] = {
      "221 0 <m1@x>\r\n",
      {"Subject: Hello\tworld\r\n", "FROM: Ann <a@x>\r\n", "Date: Mon, 1 Jan 2001\r\n",
       "Message-ID: <m1@x>\r\n", "Lines: 12\r\n", "Xref: h a.group:5\r\n", ".\r\n"},
      {}};
  EXPECT_TRUE(TArticleCollector(h.env).Collect());
  EXPECT_EQ(h.nntp.sent, std::vector<std::string>{"HEAD <m1@x>"});
  EXPECT_EQ(h.listing, std::vector<std::string>{"1 0"});
  EXPECT_FALSE(h.state.Has("<m1@x>"));
  EXPECT_EQ(h.progress, std::vector<std::string>{"<m1@x>"});
  std::string line;
  ASSERT_TRUE(h.index.Get(0, line));
  TXoverStatus e = ParseEntryLine(line);
  EXPECT_EQ(e.group, "/");
  EXPECT_EQ(e.number, 0);
  // Header names match in any case ("FROM:"), and this Xref keeps only the value without its
  // "Xref: " prefix.
  EXPECT_EQ(e.subject, "Hello world");  // a tab inside a value cannot shift the fields
  EXPECT_EQ(e.from, "Ann <a@x>");
  EXPECT_EQ(e.lines, 12);
  EXPECT_EQ(e.xref, "h a.group:5");
}

TEST(CollectTest, GroupsInKeyOrderAndValuesWrittenBack) {
  Harness h;
  // Keys are visited in sorted order, A.group before b.group, and slash keys are skipped. b.group
  // goes from range 1-3 to 1-4, so only article 4 is asked for, by the single-number form "XOVER
  // 4". Its value becomes [1-4]1-3, since offered articles stay unmarked.
  h.state.keys = {{"b.group", "[1-3]1-3"}, {"/Other", "x"}, {"A.group", "[1-3]1-3"}};
  h.nntp.script["GROUP A.group"] = {"211 3 1 3 A.group\r\n", {}, {}};
  h.nntp.script["GROUP b.group"] = {"211 4 1 4 b.group\r\n", {}, {}};
  h.nntp.script["XOVER 4"] = {"224 ok\r\n", {Overview(4), ".\r\n"}, {}};
  EXPECT_TRUE(TArticleCollector(h.env).Collect());
  EXPECT_EQ(h.nntp.sent, (std::vector<std::string>{"GROUP A.group", "GROUP b.group", "XOVER 4"}));
  EXPECT_EQ(h.state.ReadString("b.group", ""), "[1-4]1-3");
  EXPECT_EQ(h.state.ReadString("/Other", ""), "x");
}

TEST(CollectTest, ArticleNotOnServerIsReportedAndTheRequestDropped) {
  Harness h;
  plat::ClearShownMessageBoxes();
  h.env.owner = 77;
  // Two requests with value 0: one by message-id, which the server lacks, and one of the form
  // "<g/12>", meaning group g and article 12. A 430 reply logs the failure, shows a box owned by
  // env.owner and drops the request; both keys end up removed.
  h.state.keys = {{"<gone@x>", "0"}, {"<g/12>", "0"}};
  h.nntp.script["HEAD <gone@x>"] = {"430 no such article\r\n", {}, {}};
  h.nntp.script["GROUP g"] = {"211 20 1 20 g\r\n", {}, {}};
  h.nntp.script["HEAD 12"] = {"221 12 <n@x>\r\n", {"Message-ID: <n@x>\r\n", ".\r\n"}, {}};
  EXPECT_TRUE(TArticleCollector(h.env).Collect());
  EXPECT_EQ(h.logs, std::vector<std::string>{"!!! Cannot find article - <gone@x>"});
  auto boxes = plat::ShownMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].owner, 77u);
  EXPECT_EQ(boxes[0].text, "Ne peut pas trouver un article <gone@x> sur news.example");
  EXPECT_EQ(boxes[0].caption, "Erreur - Orvane");
  EXPECT_TRUE(h.state.keys.empty());
  // The request by group and number selected the group on the session.
  EXPECT_EQ(h.current_group, "g");
  std::string line;
  ASSERT_TRUE(h.index.Get(0, line));
  TXoverStatus e = ParseEntryLine(line);
  EXPECT_EQ(e.group, "g");
  EXPECT_EQ(e.number, 12);
  EXPECT_EQ(e.message_id, "<n@x>");
}

TEST(CollectTest, FailsWithoutStateOrWhenTheSessionIsGone) {
  Harness h;
  // A state that cannot be opened fails the collection at once.
  h.state.open = false;
  EXPECT_FALSE(TArticleCollector(h.env).Collect());

  Harness g;
  g.state.keys = {{"a", ""}};
  // A session that is not connected also makes Collect return false.
  g.nntp.connected = false;
  EXPECT_FALSE(TArticleCollector(g.env).Collect());
}

TEST(CollectTest, DownloadGroupCollectsOnlyTheCurrentFolder) {
  Harness h;
  h.state.keys = {{"a", "[1-1]1"}, {"b", "[1-1]1"}, {"c", "[1-1]1"}};
  h.nntp.script["GROUP b"] = {"211 1 1 1 b\r\n", {}, {}};
  h.env.download_group = true;
  // With download_group set and the current folder on this session's server and port, only that
  // folder's group b is selected.
  h.env.current_folder = [] { return NewsFolder{"news.example", "119", "b"}; };
  EXPECT_TRUE(TArticleCollector(h.env).Collect());
  EXPECT_EQ(h.nntp.sent, std::vector<std::string>{"GROUP b"});

  Harness other;  // a folder of another server changes nothing
  other.state.keys = {{"a", "[1-1]1"}, {"b", "[1-1]1"}};
  other.nntp.script["GROUP a"] = {"211 1 1 1 a\r\n", {}, {}};
  other.nntp.script["GROUP b"] = {"211 1 1 1 b\r\n", {}, {}};
  other.env.download_group = true;
  // Port 8119 does not match the session, so download_group has no effect and both groups are
  // selected.
  other.env.current_folder = [] { return NewsFolder{"news.example", "8119", "b"}; };
  EXPECT_TRUE(TArticleCollector(other.env).Collect());
  EXPECT_EQ(other.nntp.sent.size(), 2u);
}

TEST(MarkEntryReadTest, DeleMarksTheNumberInTheGroupsValue) {
  FakeState state;
  state.keys = {{"g", "[1-10]3/50"}};
  TXoverStatus entry;
  entry.group = "g";
  entry.number = 4;
  EXPECT_TRUE(MarkEntryRead(state, entry));
  // Retrieving article 4 extends the mark "3" to "3-4", keeping the bracketed range and the "/50"
  // count as they were.
  EXPECT_EQ(state.ReadString("g", ""), "[1-10]3-4/50");

  // The group "/" marks a request by message-id, which has no number to mark, so the call returns
  // false.
  entry.group = "/";  // fetched by message-id: nothing to mark
  EXPECT_FALSE(MarkEntryRead(state, entry));
  entry.group = "unsubscribed";  // no key is created for it
  EXPECT_FALSE(MarkEntryRead(state, entry));
  EXPECT_FALSE(state.Has("unsubscribed"));
}

}  // namespace
}  // namespace orvane::gateway
