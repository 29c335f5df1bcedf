// The gateway with commands sent ahead of the replies (setting "Pipelining")
// behind a real NNTP session and the scripted NNTP server. Whatever order the
// host asks in, it gets the replies, the read marks and the connection log of
// a session that sends one command at a time; faults of the server while
// commands are in flight end in the specified reply or a clean close.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "plugin/gateway/protocol.h"
#include "tests/fixtures/scripted_nntp_server.h"
#include "tests/gateway_server/pop_client.h"

namespace orvane::gateway::testing {
namespace {

namespace fs = std::filesystem;
using orvane::test::NntpArticleStore;
using orvane::test::ScriptedNntpServer;

// A command that closes the POP3 connection without QUIT.
constexpr const char* kHangUp = "<hang up>";
// A command that makes the server answer "GROUP comp.test" with 411 from then on.
constexpr const char* kTestGroupGone = "<comp.test gone>";

// SetUp starts no gateway. Each case calls StartGateway, so the two pipelining settings run with
// fresh forms and fresh logs against the same scripted server.
class GatewayPipeliningTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("orvane_gwp_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    account_ = "127.0.0.1:" + std::to_string(nntp_.port());
  }
  void TearDown() override {
    form_.reset();
    nntp_.Stop();
    fs::remove_all(folder_);
  }

  // A new gateway form (and so an empty connection log).
  void StartGateway(bool pipelining, int timeout_s = 5) {
    // The previous form is destroyed before the new one is made.
    form_.reset();
    GatewayFormConfig config;
    config.settings = [pipelining, timeout_s] {
      TNewsSettings settings;
      settings.Timeout = timeout_s;
      settings.Pipelining = pipelining;
      return settings;
    };
    config.online = [] { return false; };
    config.save_credentials = [](const std::string&, const std::string&, const std::string&) {};
    config.state_file_path = [this](const std::string&) { return StatePath(); };
    config.plugin_folder = folder_.string() + "/";
    form_ = std::make_unique<TOrvaneProtocolForm>(std::move(config));
    ASSERT_TRUE(form_->StartServer(0));
  }

  std::string StatePath() const { return (folder_ / "state.ini").string(); }
  void WriteState(const std::string& entries) {
    std::ofstream(StatePath(), std::ios::binary) << "[" << account_ << "]\r\n" << entries << "\r\n";
  }
  std::string ReadState() const {
    std::ifstream in(StatePath(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  bool AllClosed() {
    for (int i = 0; i < 500 && form_->ConnectionCount() > 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return form_->ConnectionCount() == 0;
  }
  // The connection log without its per-connection date lines.
  std::vector<std::string> LogLines() const {
    std::vector<std::string> lines;
    form_->CopyLog(lines);
    // Lines starting with ">>> " hold a per-connection date, which differs between runs.
    std::erase_if(lines, [](const std::string& line) { return line.starts_with(">>> "); });
    return lines;
  }

  // Polls as the host does (USER, PASS, STAT, LIST, UIDL), then sends
  // `commands`; returns every line the host read, multi-line answers whole.
  std::string Dialogue(const std::vector<std::string>& commands) {
    PopClient pop(form_->ListeningPort());
    // The transcript starts with the greeting line.
    std::string transcript = pop.ReadLine() + "\n";
    std::vector<std::string> all = {"USER " + account_, "PASS pw", "STAT", "LIST", "UIDL"};
    all.insert(all.end(), commands.begin(), commands.end());
    // The flag is cleared for each dialogue, so a group made gone in one run does not affect the
    // next.
    test_group_gone_ = false;
    for (const std::string& command : all) {
      if (command == kHangUp) {
        // The dialogue ends here without QUIT and without reading the final "<closed>".
        pop.Close();
        return transcript;
      }
      if (command == kTestGroupGone) {
        // This marker is never sent to the gateway. It sets the flag that the server's command
        // hook reads, which is why the flag is atomic.
        test_group_gone_ = true;
        continue;
      }
      pop.Send(command);
      const std::string first = pop.ReadLine();
      transcript += first + "\n";
      // These are the commands whose "+OK" is followed by a multi-line block.
      const bool block = command.starts_with("RETR") || command.starts_with("TOP") ||
                         command == "LIST" || command == "UIDL";
      if (block && first.starts_with("+OK")) transcript += pop.ReadBlock();
    }
    // After QUIT the next read is expected to report the close.
    return transcript + pop.ReadLine() + "\n";  // "<closed>" after QUIT
  }

  fs::path folder_;
  // Read by the scripted server's on_command hook, written by Dialogue.
  std::atomic<bool> test_group_gone_{false};
  ScriptedNntpServer nntp_;
  std::string account_;
  std::unique_ptr<TOrvaneProtocolForm> form_;
};

// The reply to ARTICLE for article n of the script below: its text, dot-stuffed.
std::string ArticleReply(int n) {
  // The reply line "220 n <pn@x> article", then the article text, whose "..dotted" line is already
  // dot-stuffed, then the closing dot.
  std::string text = "220 " + std::to_string(n) + " <p" + std::to_string(n) + "@x> article\r\n";
  text += NntpArticleStore::MakeArticle("<p" + std::to_string(n) + "@x>", "comp.test",
                                        "Subject " + std::to_string(n),
                                        "Body of " + std::to_string(n) + "\r\n..dotted\r\n");
  return text + ".\r\n";
}

// Each of the six host dialogues runs once without pipelining and once with it, from the same
// state. The transcripts, state files and logs must come out identical.
TEST_F(GatewayPipeliningTest, HostGetsTheRepliesAndMarksOfOneCommandAtATime) {
  auto& store = nntp_.store();
  // comp.other gets two articles whose body holds a line of just ".", comp.zzz gets two, and
  // comp.test gets four.
  for (const char* group : {"comp.other", "comp.test", "comp.zzz"}) store.AddGroup(group);
  for (int i = 1; i <= 2; ++i) {
    store.AddArticle(store.MakeArticle("<o" + std::to_string(i) + "@x>", "comp.other",
                                       "Other " + std::to_string(i), "Other body\r\n.\r\nend\r\n"));
    store.AddArticle(store.MakeArticle("<z" + std::to_string(i) + "@x>", "comp.zzz", "Z", "Z\r\n"));
  }
  for (int i = 1; i <= 4; ++i) {
    store.AddArticle(store.MakeArticle("<t" + std::to_string(i) + "@x>", "comp.test",
                                       "Test " + std::to_string(i), "Test body\r\n"));
  }
  auto options = store.options();
  options.on_command = [this](const std::string& line) -> std::optional<std::string> {
    // Once the flag is set, GROUP comp.test is refused with 411; everything else gets the store's
    // usual answer.
    if (test_group_gone_ && line == "GROUP comp.test") return "411 no such group\r\n";
    return std::nullopt;
  };
  store.SetOptions(options);
  // The collection: two requests (by group and number, by message-id), a
  // group gone from the server, a group, a group listed from its first
  // article, a group without news. Messages: 1 comp.test 3 (request), 2
  // <t2@x> (request), 3 and 4 comp.other 1 and 2, 5 to 8 comp.test 1 to 4.
  const std::string state_before =
      "<comp.test/3>=0\r\n<t2@x>=0\r\ncomp.gone=[1-5]1\r\ncomp.other=\r\n"
      "comp.test=[1-1]\r\ncomp.zzz=[1-2]1-2";
  struct Case {
    const char* name;
    std::vector<std::string> commands;
    const char* never_asked;  // an article only a pipelined session requests ("": none)
  };
  // never_asked names an ARTICLE command that only a session fetching ahead would send before the
  // host quits or hangs up.
  const Case cases[] = {
      {"in listing order",
       {"RETR 1", "DELE 1", "RETR 2", "DELE 2", "RETR 3", "DELE 3", "RETR 4", "DELE 4", "RETR 5",
        "DELE 5", "RETR 6", "DELE 6", "RETR 7", "DELE 7", "RETR 8", "DELE 8", "QUIT"},
       ""},
      {"out of order, again and skipping",
       {"RETR 4", "DELE 4", "RETR 3", "DELE 3", "RETR 7", "TOP 8 0", "UIDL 8", "RETR 6", "DELE 6",
        "RETR 6", "RETR 8", "DELE 8", "RETR 2", "RETR 9", "QUIT"},
       ""},
      {"quits in the middle",
       {"RETR 1", "DELE 1", "RETR 3", "DELE 3", "RETR 5", "DELE 5", "QUIT"},
       "ARTICLE 4"},
      {"hangs up in the middle", {"RETR 5", "DELE 5", "RETR 6", kHangUp}, "ARTICLE 4"},
      {"a group goes away before retrieval",
       {kTestGroupGone, "RETR 3", "DELE 3", "RETR 5", "RETR 6", "RETR 1", "RETR 4", "DELE 4",
        "QUIT"},
       ""},
      {"lists again in the middle",
       {"RETR 3", "DELE 3", "RETR 5", "STAT", "LIST", "RETR 1", "DELE 1", "RETR 4", "QUIT"},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string transcript[2], state[2];
    std::vector<std::string> log[2];
    for (int pipelining = 0; pipelining <= 1; ++pipelining) {
      SCOPED_TRACE(pipelining ? "pipelining" : "one at a time");
      WriteState(state_before);
      StartGateway(pipelining == 1);
      // The server's connection count before the dialogue serves as the index of the connection
      // this dialogue opens, for WaitForClosed and Lines.
      const int connection = nntp_.ConnectionCount();
      transcript[pipelining] = Dialogue(c.commands);
      ASSERT_TRUE(AllClosed());
      ASSERT_TRUE(nntp_.WaitForClosed(connection, 5000));
      state[pipelining] = ReadState();
      log[pipelining] = LogLines();
      const std::vector<std::string> sent = nntp_.Lines(connection);
      // When never_asked is "", this search result is not checked.
      const bool requested = std::find(sent.begin(), sent.end(), c.never_asked) != sent.end();
      if (*c.never_asked) {
        // The pipelined session fetched that article ahead; the one-at-a-time session never asked
        // for it.
        EXPECT_EQ(requested, pipelining == 1);
      }
      if (c.commands.back() == "QUIT") {
        // A dialogue that ends with QUIT must end the NNTP session with QUIT as well.
        EXPECT_EQ(sent.back(), "QUIT");
      }
    }
    EXPECT_EQ(transcript[1], transcript[0]);
    EXPECT_EQ(state[1], state[0]);
    EXPECT_EQ(log[1], log[0]);
    // The hang-up case starts with RETR 5 and never fetches comp.other, so its transcript has no
    // such line.
    if (c.commands.front() != "RETR 5") {
      // The dot-stuffed line of comp.other's articles came through.
      EXPECT_NE(transcript[0].find("Other body\n..\nend\n"), std::string::npos) << transcript[0];
    }
  }
  // The scripted server must have reported no errors over all cases and both settings.
  EXPECT_TRUE(nntp_.Errors().empty());
}

// Each case scripts a fault after an overview of three articles of 300 bytes. The host asks RETR 1
// to 3 over a pipelined session with a one-second time-out.
TEST_F(GatewayPipeliningTest, ServerFaultsWithArticlesInFlight) {
  struct Case {
    const char* name;
    std::function<void(orvane::test::NntpScript&)> articles;  // after the overview
    std::vector<std::string> expected;  // the host's first lines for RETR 1, RETR 2, RETR 3
    const char* marks;                  // the read marks after DELE of each message served
  };
  const Case cases[] = {
      {"one article refused for good",
       [](orvane::test::NntpScript& s) {
         // ARTICLE 2 gets 430; the expected "+OK" and the marks 1-3 show that RETR 2 is still
         // answered and article 2 still marked read.
         s.Expect("ARTICLE 1").Send(ArticleReply(1)).Expect("ARTICLE 2");
         s.Line("430 no such article").Expect("ARTICLE 3").Send(ArticleReply(3));
         s.On("QUIT", "205 bye").Close();
       },
       {"+OK", "+OK", "+OK"},
       "1-3"},
      {"one article refused for now",
       [](orvane::test::NntpScript& s) {
         s.Expect("ARTICLE 1").Send(ArticleReply(1)).Expect("ARTICLE 2");
         // A 403 is passed to the host as "-ERR" with the server's text, and article 2 stays
         // unread, giving marks "1,3".
         s.Line("403 try later").Expect("ARTICLE 3").Send(ArticleReply(3));
         s.On("QUIT", "205 bye").Close();
       },
       {"+OK", "-ERR 403 try later", "+OK"},
       "1,3"},
      {"server closes",
       [](orvane::test::NntpScript& s) {
         // ARTICLE 2 and ARTICLE 3 are both in flight when the server hangs up.
         s.Expect("ARTICLE 1").Send(ArticleReply(1)).Expect("ARTICLE 2").Expect("ARTICLE 3");
         s.Close();
       },
       {"+OK", "-ERR Nothing Response ARTICLE", "<closed>"},
       "1"},
      {"server stalls",
       [](orvane::test::NntpScript& s) {
         // No reply follows ARTICLE 2, so the one-second time-out ends the wait.
         s.Expect("ARTICLE 1").Send(ArticleReply(1)).Expect("ARTICLE 2").Expect("ARTICLE 3");
       },
       {"+OK", "-ERR Nothing Response ARTICLE", "<closed>"},
       "1"},
      {"server closes inside the next article",
       [](orvane::test::NntpScript& s) {
         // The whole reply to ARTICLE 1 arrives together with a cut-short start of the reply to
         // ARTICLE 2, sent before ARTICLE 2 is even received.
         s.Expect("ARTICLE 1").Send(ArticleReply(1) + "220 2 <p2@x> article\r\nSubject: ");
         s.Expect("ARTICLE 2").Expect("ARTICLE 3").Close();
       },
       {"+OK", "-ERR Readln Aborted", "<closed>"},
       "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // comp.test starts with no marks at all.
    WriteState("comp.test=");
    StartGateway(true, 1);
    auto& script =
        nntp_.AddConnection()
            .Line("200 scripted ready")
            .On("MODE READER", "200 reader")
            .On("GROUP comp.test", "211 3 1 3 comp.test")
            .Expect("XOVER 1-3")
            .Lines({"224 overview", "1\tS1\tf\td\t<p1@x>\t\t300\t4\t",
                    "2\tS2\tf\td\t<p2@x>\t\t300\t4\t", "3\tS3\tf\td\t<p3@x>\t\t300\t4\t", "."});
    c.articles(script);
    PopClient pop(form_->ListeningPort());
    pop.ReadLine();
    EXPECT_EQ(pop.Ask("USER " + account_), "+OK Connecting to NNTP Server");
    EXPECT_EQ(pop.Ask("PASS pw"), "+OK Connected to NNTP Server");
    EXPECT_EQ(pop.Ask("LIST"), "+OK Collecting Articles in " + account_);
    // The same size formula as the other gateway tests, with the overview's byte count of 300.
    const std::string size = std::to_string(300 + 17 + account_.size() + 2 + 22 + 2);
    EXPECT_EQ(pop.ReadBlock(), "1 " + size + "\n2 " + size + "\n3 " + size + "\n.\n");
    for (int n = 1; n <= 3; ++n) {
      SCOPED_TRACE(n);
      const std::string first = pop.Ask("RETR " + std::to_string(n));
      const std::string& expected = c.expected[static_cast<size_t>(n - 1)];
      EXPECT_TRUE(first.starts_with(expected)) << first;
      if (first.starts_with("+OK")) {
        const std::string message = pop.ReadBlock();
        EXPECT_TRUE(message.ends_with("\n.\n")) << message;
        EXPECT_NE(message.find("<p" + std::to_string(n) + "@x>"), std::string::npos) << message;
        EXPECT_EQ(pop.Ask("DELE " + std::to_string(n)),
                  "+OK <p" + std::to_string(n) + "@x> has been read");
      }
      // After the close no further RETR is sent.
      if (first == "<closed>") break;
    }
    // If the gateway has not closed by itself, the host ends the session with QUIT.
    if (pop.ReadLine(100) != "<closed>") {
      EXPECT_EQ(pop.Ask("QUIT"), "+OK Bye!");
    }
    ASSERT_TRUE(AllClosed());
    EXPECT_EQ(ReadState(),
              "[" + account_ + "]\r\ncomp.test=[1-3]" + std::string(c.marks) + "\r\n\r\n");
  }
  EXPECT_TRUE(nntp_.Errors().empty()) << nntp_.Errors().front();
}

TEST_F(GatewayPipeliningTest, ServerFaultsWithGroupsInFlight) {
  // GROUP comp.a and GROUP comp.b go out together; each group with news is
  // then selected again, just before its XOVER. Then the server ...
  const char* a1 = "1\tA1\tf\td\t<a1@x>\t\t300\t4\t";
  struct Case {
    const char* name;
    std::function<void(orvane::test::NntpScript&)> then;
    const char* listing;  // the lines after "+OK Collecting Articles in ..."
    const char* state;    // the values of comp.a and comp.b afterwards
  };
  const Case cases[] = {
      {"refuses the overview of the first group",
       [](orvane::test::NntpScript& s) {
         // Replies to the two GROUP commands sent together.
         s.Lines({"211 2 1 2 comp.a", "211 3 1 4 comp.b"});
         // comp.b is asked for XOVER 2-4 because article 1 is already marked read.
         s.Expect("GROUP comp.a").Expect("XOVER 1-2").Expect("GROUP comp.b").Expect("XOVER 2-4");
         // comp.a's overview is refused with 503, so only comp.b's article 4 is listed, comp.a
         // stays unmarked, and comp.b widens to [1-4]1-3.
         s.Lines({"211 2 1 2 comp.a", "503 overview unavailable", "211 3 1 4 comp.b",
                  "224 overview", "4\tB4\tf\td\t<b4@x>\t\t300\t4\t", "."});
         s.On("QUIT", "205 bye").Close();
       },
       "1 SIZE\n.\n", "comp.a=\r\ncomp.b=[1-4]1-3"},
      {"answers that the second group is gone",
       [a1](orvane::test::NntpScript& s) {
         // comp.b is gone, so it is not selected again and its empty entry is kept, while comp.a
         // widens to [1-2] with no marks.
         s.Lines({"211 2 1 2 comp.a", "411 no such group"});
         s.Expect("GROUP comp.a").Expect("XOVER 1-2");
         s.Lines({"211 2 1 2 comp.a", "224 overview", a1, "."}).On("QUIT", "205 bye").Close();
       },
       "1 SIZE\n.\n", "comp.a=[1-2]\r\ncomp.b="},
      {"answers that the first group is gone when selected again",
       [a1](orvane::test::NntpScript& s) {
         s.Lines({"211 2 1 2 comp.a", "211 3 1 4 comp.b"});
         s.Expect("GROUP comp.a").Expect("XOVER 1-2").Expect("GROUP comp.b").Expect("XOVER 2-4");
         // comp.a is reported gone on the second GROUP, so comp.a keeps its empty entry and only
         // comp.b's article 4 is listed.
         s.Lines({"411 no such group", "224 overview", a1, ".", "211 3 1 4 comp.b", "224 overview",
                  "4\tB4\tf\td\t<b4@x>\t\t300\t4\t", "."});
         s.On("QUIT", "205 bye").Close();
       },
       "1 SIZE\n.\n", "comp.a=\r\ncomp.b=[1-4]1-3"},
      {"closes inside the overview",
       [a1](orvane::test::NntpScript& s) {
         s.Lines({"211 2 1 2 comp.a", "211 3 1 4 comp.b"});
         s.Expect("GROUP comp.a").Expect("XOVER 1-2").Expect("GROUP comp.b").Expect("XOVER 2-4");
         // The hang-up comes after a1 with no closing dot. The line already read reaches the host
         // before the error, and comp.b keeps its old marks.
         s.Lines({"211 2 1 2 comp.a", "224 overview", a1}).Close();
       },
       "1 SIZE\n-ERR Cannot collect articles\n<closed>\n", "comp.a=\r\ncomp.b=[1-3]1"},
      {"stalls", [](orvane::test::NntpScript&) {}, "-ERR Cannot collect articles\n<closed>\n",
       "comp.a=\r\ncomp.b=[1-3]1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteState("comp.a=\r\ncomp.b=[1-3]1");
    StartGateway(true, 1);
    auto& script = nntp_.AddConnection()
                       .Line("200 scripted ready")
                       .On("MODE READER", "200 reader")
                       .Expect("GROUP comp.a")
                       .Expect("GROUP comp.b");
    c.then(script);
    PopClient pop(form_->ListeningPort());
    pop.ReadLine();
    EXPECT_EQ(pop.Ask("USER " + account_), "+OK Connecting to NNTP Server");
    EXPECT_EQ(pop.Ask("PASS pw"), "+OK Connected to NNTP Server");
    EXPECT_EQ(pop.Ask("LIST"), "+OK Collecting Articles in " + account_);
    std::string listing;
    // Either "." or "<closed>" can end the listing, so reading stops at whichever comes first.
    for (std::string line; line != "." && line != "<closed>";) {
      line = pop.ReadLine();
      listing += line + "\n";
    }
    std::string expected = c.listing;
    if (const size_t at = expected.find("SIZE"); at != std::string::npos) {
      // The SIZE placeholder becomes the size computed from the overview's 300 bytes and the
      // length of the account name.
      expected.replace(at, 4, std::to_string(300 + 17 + account_.size() + 2 + 19 + 2));
    }
    EXPECT_EQ(listing, expected);
    // Only a complete listing is followed by QUIT; otherwise the gateway has already closed.
    if (listing.ends_with(".\n")) {
      EXPECT_EQ(pop.Ask("QUIT"), "+OK Bye!");
    }
    ASSERT_TRUE(AllClosed());
    EXPECT_EQ(ReadState(), "[" + account_ + "]\r\n" + c.state + "\r\n\r\n");
  }
  EXPECT_TRUE(nntp_.Errors().empty()) << nntp_.Errors().front();
}

}  // namespace
}  // namespace orvane::gateway::testing
