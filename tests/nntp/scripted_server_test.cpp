// Tests of the scripted NNTP server fixture itself (scripts and reader mode).
#include "tests/fixtures/scripted_nntp_server.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugin/nntp/orvanesock.h"

using orvane::test::NntpArticleStore;
using orvane::test::NntpReaderOptions;
using orvane::test::ScriptedNntpServer;

namespace {

// Reads the lines of a multi-line answer after its status line, up to the lone "." that ends it,
// and returns them without that terminator; dot-stuffing is left as received, so a body line
// ".dot" comes back as "..dot". If ReadLine fails before the terminator, the test is marked failed
// and the lines read so far are returned.
std::vector<std::string> ReadBlock(TOrvaneSock& s) {
  std::vector<std::string> lines;
  std::string line;
  while (s.ReadLine(line)) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (line == ".") return lines;
    lines.push_back(line);
  }
  ADD_FAILURE() << "block did not end";
  return lines;
}

// No user name or password is set, so Login stays anonymous unless the caller fills them in, as
// the authentication test does.
void Configure(TOrvaneSock& s, const ScriptedNntpServer& server) {
  s.Host = "127.0.0.1";
  s.Port = server.port();
  s.TimeOut = 5000;
}

}  // namespace

// The script expects "GROUP a" after MODE READER; sending "GROUP b" makes the server record
// exactly one error quoting the line it got and close, which is why SendCommand returns an empty
// string.
TEST(ScriptedServer, RecordsUnexpectedLinesAsErrors) {
  ScriptedNntpServer server;
  server.AddConnection().Line("200 hi").On("MODE READER", "200 ok").Expect("GROUP a");
  TOrvaneSock s;
  Configure(s, server);
  ASSERT_TRUE(s.Login());
  EXPECT_TRUE(s.SendCommand("GROUP b").empty());  // the server closes on the mismatch
  ASSERT_TRUE(server.WaitForClosed(0, 5000));
  ASSERT_EQ(server.Errors().size(), 1u);
  EXPECT_NE(server.Errors()[0].find("got 'GROUP b'"), std::string::npos) << server.Errors()[0];
}

TEST(ScriptedServer, ConnectionsFollowTheirScriptsInOrder) {
  ScriptedNntpServer server;
  // With kClose, a connection beyond the scripted ones is closed at once instead of being served
  // in reader mode.
  server.SetDefaultMode(ScriptedNntpServer::DefaultMode::kClose);
  server.AddConnection().Line("200 first").On("MODE READER", "200 ok");
  server.AddConnection().Line("200 second").On("MODE READER", "200 ok");
  for (const char* greeting : {"200 first", "200 second"}) {
    TOrvaneSock s;
    Configure(s, server);
    std::vector<std::string> log;
    s.OnLogOutput = [&](const std::string& l) { log.push_back(l); };
    ASSERT_TRUE(s.Login());
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[1], greeting);
    s.Disconnect();
  }
  TOrvaneSock third;
  Configure(third, server);
  // The third connection is still counted and leaves Errors empty, so closing an unscripted
  // connection is not an error.
  EXPECT_FALSE(third.Login());  // no script left: closed at once
  EXPECT_EQ(server.ConnectionCount(), 3);
  EXPECT_TRUE(server.Errors().empty());
}

// ExpectData records the posted lines up to the "." terminator as they arrive: the empty separator
// line counts, and "..dot" stays stuffed, giving six lines with MODE READER and POST.
TEST(ScriptedServer, ExpectDataTakesAPostedArticle) {
  ScriptedNntpServer server;
  server.AddConnection()
      .Line("200 hi")
      .On("MODE READER", "200 ok")
      .On("POST", "340 send it")
      .ExpectData()
      .Line("240 thanks");
  TOrvaneSock s;
  Configure(s, server);
  ASSERT_TRUE(s.Login());
  EXPECT_EQ(s.SendCommand("POST"), "340 send it\r\n");
  EXPECT_EQ(s.SendCommand("Subject: x\r\n\r\n..dot\r\n."), "240 thanks\r\n");
  ASSERT_TRUE(server.WaitForLineCount(0, 6, 5000));
  EXPECT_EQ(server.Lines(0),
            (std::vector<std::string>{"MODE READER", "POST", "Subject: x", "", "..dot", "."}));
}

TEST(ScriptedServer, ReaderModeServesGroupsOverviewAndArticles) {
  ScriptedNntpServer server;
  NntpArticleStore& store = server.store();
  store.AddGroup("alt.test", "Test group");
  store.AddGroup("alt.other");
  store.AddArticle(NntpArticleStore::MakeArticle("<1@x>", "alt.test", "One", "first\n.dot\n"));
  store.AddArticle(NntpArticleStore::MakeArticle("<2@x>", "alt.test,alt.other", "Two", "second\n",
                                                 "A <a@x>", "Tue, 02 Jan 2024 10:00:00 +0000",
                                                 "<1@x>"));
  TOrvaneSock s;
  Configure(s, server);
  ASSERT_TRUE(s.Login());

  // The 211 answer is count, low and high: two articles numbered 1 to 2.
  EXPECT_EQ(s.SendCommand("GROUP alt.test"), "211 2 1 2 alt.test\r\n");
  // A failed GROUP answers 4xx, and reselecting afterwards gives the same numbers as before.
  EXPECT_EQ(s.SendCommand("GROUP nope")[0], '4');
  EXPECT_EQ(s.SendCommand("GROUP alt.test"), "211 2 1 2 alt.test\r\n");
  ASSERT_EQ(s.SendCommand("XOVER 1-2").substr(0, 3), "224");
  auto ov = ReadBlock(s);
  ASSERT_EQ(ov.size(), 2u);
  EXPECT_EQ(ov[1].substr(0, 30), "2\tTwo\tA <a@x>\tTue, 02 Jan 2024");
  EXPECT_NE(ov[1].find("\t<2@x>\t<1@x>\t"), std::string::npos) << ov[1];
  // Article 2 is cross-posted; in alt.other it is the only article, so it is number 1 there and
  // number 2 in alt.test.
  EXPECT_NE(ov[1].find("Xref: scripted.test alt.other:1 alt.test:2"), std::string::npos) << ov[1];

  EXPECT_EQ(s.SendCommand("ARTICLE 1"), "220 1 <1@x> article\r\n");
  auto art = ReadBlock(s);
  ASSERT_GE(art.size(), 3u);
  EXPECT_EQ(art[art.size() - 1], "..dot");  // dot-stuffed
  EXPECT_EQ(s.SendCommand("HEAD <2@x>"), "221 2 <2@x> head\r\n");
  auto head = ReadBlock(s);
  EXPECT_EQ(head[0], "From: A <a@x>");
  EXPECT_EQ(s.SendCommand("BODY <2@x>"), "222 2 <2@x> body\r\n");
  EXPECT_EQ(ReadBlock(s), (std::vector<std::string>{"second"}));
  EXPECT_EQ(s.SendCommand("ARTICLE <missing@x>").substr(0, 3), "430");
  EXPECT_EQ(s.SendCommand("STAT 9").substr(0, 3), "423");

  ASSERT_EQ(s.SendCommand("LIST").substr(0, 3), "215");
  // LIST gives name, high, low and posting flag, sorted by group name.
  EXPECT_EQ(ReadBlock(s), (std::vector<std::string>{"alt.other 1 1 y", "alt.test 2 1 y"}));
  ASSERT_EQ(s.SendCommand("LIST NEWSGROUPS").substr(0, 3), "215");
  // A group without a description still gets its tab.
  EXPECT_EQ(ReadBlock(s), (std::vector<std::string>{"alt.other\t", "alt.test\tTest group"}));
  ASSERT_EQ(s.SendCommand("NEWGROUPS 20000101 000000 GMT").substr(0, 3), "231");
  // A date in 2000 is before both groups were added, so both are listed.
  EXPECT_EQ(ReadBlock(s).size(), 2u);
  EXPECT_EQ(s.SendCommand("DATE").substr(0, 4), "111 ");

  EXPECT_EQ(s.SendCommand("POST").substr(0, 3), "340");
  EXPECT_EQ(s.SendCommand("Newsgroups: alt.other\r\nSubject: new\r\n\r\n..x\r\n.").substr(0, 3),
            "240");
  ASSERT_EQ(store.Posted().size(), 1u);
  // The store keeps the article with the terminator removed and "..x" unstuffed to ".x".
  EXPECT_EQ(store.Posted()[0], "Newsgroups: alt.other\r\nSubject: new\r\n\r\n.x\r\n");
  // The new post joins alt.other after article 2, raising its count and high mark to 2.
  EXPECT_EQ(s.SendCommand("GROUP alt.other"), "211 2 1 2 alt.other\r\n");
  s.Quit();
  EXPECT_TRUE(server.WaitForLine("QUIT", 5000));
}

// Login succeeds without credentials; the rule is enforced per command, so the anonymous client
// gets 480 for GROUP while a wrong password fails Login itself.
TEST(ScriptedServer, ReaderModeAuthentication) {
  ScriptedNntpServer server;
  NntpReaderOptions opt;
  opt.require_auth = true;
  opt.user = "joe";
  opt.password = "pw";
  server.store().SetOptions(opt);
  server.store().AddGroup("alt.test");

  TOrvaneSock bad;
  Configure(bad, server);
  bad.UserName = "joe";
  bad.Password = "nope";
  EXPECT_FALSE(bad.Login());

  TOrvaneSock anon;
  Configure(anon, server);
  ASSERT_TRUE(anon.Login());
  EXPECT_EQ(anon.SendCommand("GROUP alt.test").substr(0, 3), "480");

  TOrvaneSock good;
  Configure(good, server);
  good.UserName = "joe";
  good.Password = "pw";
  ASSERT_TRUE(good.Login());
  EXPECT_EQ(good.SendCommand("GROUP alt.test").substr(0, 3), "211");
}

TEST(ScriptedServer, ScriptCanHandOverToReaderMode) {
  ScriptedNntpServer server;
  server.store().AddGroup("alt.test");
  // After the scripted 201 greeting the connection is served by reader mode; an empty group
  // answers count 0, low 1, high 0.
  server.AddConnection().Line("201 scripted").ServeReader();
  TOrvaneSock s;
  Configure(s, server);
  ASSERT_TRUE(s.Login());
  EXPECT_EQ(s.SendCommand("GROUP alt.test"), "211 0 1 0 alt.test\r\n");
}

TEST(ScriptedServer, CommandHookOverridesAnswers) {
  ScriptedNntpServer server;
  NntpReaderOptions opt;
  // Returning an answer replaces the reader's own; nullopt lets the reader answer as usual.
  opt.on_command = [](const std::string& line) -> std::optional<std::string> {
    if (line == "DATE") return std::string("111 20240102030405\r\n");
    return std::nullopt;
  };
  server.store().SetOptions(opt);
  TOrvaneSock s;
  Configure(s, server);
  ASSERT_TRUE(s.Login());
  EXPECT_EQ(s.SendCommand("DATE"), "111 20240102030405\r\n");
}
