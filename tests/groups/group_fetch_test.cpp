// Fetching group lists from the scripted NNTP server: exact conversations,
// what is stored, and the faults that must leave the stored list and time
// as they were.
#include "plugin/groups/group_fetch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "plugin/groups/group_time.h"
#include "plugin/groups/last_get_group.h"
#include "plugin/settings/mymemini.h"
#include "plugin/settings/password_cipher.h"
#include "plugin/settings/server_paths.h"
#include "tests/fixtures/scripted_nntp_server.h"
#include "tests/groups/groups_test_support.h"

namespace orvane::groups {
namespace {

using orvane::test::NntpScript;
using orvane::test::ScriptedNntpServer;
using test::ReadFileText;
using test::TPluginFolder;
using test::WriteFileText;

// Stored before a fetch and compared afterwards, so that a failed fetch can be seen to have left
// both untouched.
constexpr const char* kOldList = "old.group\r\n";
constexpr const char* kOldTime = "010101 000000";

// The next connection's greeting, MODE READER and DATE.
NntpScript& OpeningOf(ScriptedNntpServer& server,
                      const std::string& dateReply = "111 20061206235959") {
  // Each call scripts one new connection, and the caller chains the rest of the conversation onto
  // the returned script.
  return server.AddConnection()
      .Line("200 scripted ready")
      .On("MODE READER", "200 reader")
      .On("DATE", dateReply);
}

class GroupFetchTest : public ::testing::Test {
 protected:
  std::string ServerText() const { return "127.0.0.1:" + std::to_string(server_.port()); }
  std::string Key() const { return ServerText(); }
  std::string GroupFile() const { return GroupFilePath(ServerText()); }

  // A stored list and time that a failed fetch must keep.
  void StoreOldState() {
    WriteFileText(GroupFile(), kOldList);
    ASSERT_TRUE(StoreLastGetGroup(Key(), kOldTime).ok());
  }
  void ExpectOldStateKept() {
    EXPECT_EQ(ReadFileText(GroupFile()), kOldList);
    EXPECT_EQ(ReadLastGetGroup(Key()), kOldTime);
  }

  NntpScript& Opening(const std::string& dateReply = "111 20061206235959") {
    return OpeningOf(server_, dateReply);
  }

  // The status and log callbacks collect into the fixture's vectors, so that tests can compare
  // progress lines and the logged conversation.
  TGroupFetchContext Context() {
    TGroupFetchContext context;
    context.status = [this](const std::string& text) { status_.push_back(text); };
    context.log = [this](const std::string& line) { log_.push_back(line); };
    context.timeOutMs = 10000;
    return context;
  }

  TPluginFolder folder_;
  ScriptedNntpServer server_;
  std::vector<std::string> status_;
  std::vector<std::string> log_;
};

TEST_F(GroupFetchTest, FullListIsStoredSortedWithTheServerDate) {
  // Saved credentials make the fetch send AUTHINFO between MODE READER and DATE. The log must show
  // the password masked, never in clear.
  ASSERT_TRUE(SaveServerCredentials(Key(), "bob", "secret").ok());
  server_.AddConnection()
      .Line("200 scripted ready")
      .On("MODE READER", "200 reader")
      .On("AUTHINFO USER bob", "381 password")
      .On("AUTHINFO PASS secret", "281 ok")
      .On("DATE", "111 20061206235959")
      .Expect("LIST")
      .Line("215 list follows")
      .Lines({"b.group 10 1 y", "A.group\t5 1 y", "a.group 1 1 n", "  ", "comp.x", "."})
      .On("QUIT", "205 bye")
      .Close();

  EXPECT_TRUE(GetAllGroups(ServerText(), Context()));

  // Each name is cut at its first blank or tab, and the blank line is dropped. Names are sorted
  // ignoring case, with "A.group" kept before "a.group", and each ends in CRLF. DATE
  // "20061206235959" is stored as "061206 235959".
  EXPECT_EQ(ReadFileText(GroupFile()), "A.group\r\na.group\r\nb.group\r\ncomp.x\r\n");
  EXPECT_EQ(ReadLastGetGroup(Key()), "061206 235959");
  EXPECT_EQ(status_,
            (std::vector<std::string>{"Now getting new groups 4", "Now sorting all groups..."}));
  EXPECT_TRUE(server_.Errors().empty()) << server_.Errors()[0];
  EXPECT_NE(std::find(log_.begin(), log_.end(), "AUTHINFO PASS ********"), log_.end());
  EXPECT_EQ(std::find(log_.begin(), log_.end(), "AUTHINFO PASS secret"), log_.end());
}

TEST_F(GroupFetchTest, ProgressEveryHundredNames) {
  // The 250 groups come from the server's store. Progress shows at 100, at 200 and at the total of
  // 250, then the sort line follows.
  for (int i = 0; i < 250; ++i) server_.store().AddGroup("big." + std::to_string(1000 + i));
  EXPECT_TRUE(GetAllGroups(ServerText(), Context()));
  EXPECT_EQ(status_,
            (std::vector<std::string>{"Now getting new groups 100", "Now getting new groups 200",
                                      "Now getting new groups 250", "Now sorting all groups..."}));
}

// With DATE refused, the stored time is the UTC clock. Reading the clock before and after lets the
// test pass when a second boundary falls inside the fetch.
TEST_F(GroupFetchTest, FailedDateStoresTheUtcTime) {
  Opening("500 What?").Expect("LIST").Line("215 list").Lines({"a.b", "."}).On("QUIT", "205 bye");
  const std::string before = FormatUtcGroupTime(std::time(nullptr));
  EXPECT_TRUE(GetAllGroups(ServerText(), Context()));
  const std::string after = FormatUtcGroupTime(std::time(nullptr));
  const std::string stored = ReadLastGetGroup(Key());
  EXPECT_TRUE(stored == before || stored == after) << stored;
  EXPECT_EQ(ReadFileText(GroupFile()), "a.b\r\n");
}

// An empty list still replaces the file and the time, but the fetch reports failure.
TEST_F(GroupFetchTest, EmptyListIsStoredButReportsNothingFound) {
  StoreOldState();
  Opening().Expect("LIST").Line("215 list").Lines({"."}).On("QUIT", "205 bye");
  EXPECT_FALSE(GetAllGroups(ServerText(), Context()));
  EXPECT_EQ(ReadFileText(GroupFile()), "");
  EXPECT_EQ(ReadLastGetGroup(Key()), "061206 235959");
}

// Each fault fails the fetch and keeps the stored list and time.
TEST_F(GroupFetchTest, FaultsKeepTheStoredListAndTime) {
  struct Case {
    const char* name;
    std::function<void(ScriptedNntpServer&)> script;
  };
  const Case cases[] = {
      {"greeting refused",
       [](ScriptedNntpServer& s) { s.AddConnection().Line("502 go away").Close(); }},
      {"LIST refused",
       [](ScriptedNntpServer& s) {
         OpeningOf(s).On("LIST", "502 no permission").On("QUIT", "205 bye");
       }},
      {"list cut off",
       [](ScriptedNntpServer& s) {
         // The connection closes before the "." that ends the list.
         OpeningOf(s).Expect("LIST").Line("215 list").Lines({"a.b 1 1 y", "c.d 1 1 y"}).Close();
       }},
      {"connection reset mid-line",
       [](ScriptedNntpServer& s) {
         // The connection is reset after a partial line "c.".
         OpeningOf(s).Expect("LIST").Send("215 list\r\na.b 1 1 y\r\nc.").Reset();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has its own server and port, so its group file and stored time are separate from
    // the other cases.
    ScriptedNntpServer server;
    c.script(server);
    const std::string text = "127.0.0.1:" + std::to_string(server.port());
    WriteFileText(GroupFilePath(text), kOldList);
    ASSERT_TRUE(StoreLastGetGroup(text, kOldTime).ok());
    EXPECT_FALSE(GetAllGroups(text, Context()));
    EXPECT_EQ(ReadFileText(GroupFilePath(text)), kOldList);
    EXPECT_EQ(ReadLastGetGroup(text), kOldTime);
  }
}

// The status callback sets the abort at the first progress line, after 100 names, and the server
// then stays silent. The fetch must return well within 5 s although timeOutMs is 30 s, so the
// blocked read has to notice the event and not only the time-out.
TEST_F(GroupFetchTest, AbortEventStopsAWaitingReadAtOnce) {
  StoreOldState();
  std::vector<std::string> lines;
  for (int i = 0; i < 150; ++i) lines.push_back("g." + std::to_string(i) + " 1 1 y");
  // The server then stays silent: the worker waits in a read.
  Opening().Expect("LIST").Line("215 list").Lines(lines);

  auto abortEvent = plat::Event::Create(true, false);
  TGroupFetchContext context = Context();
  context.timeOutMs = 30000;
  context.abortEvent = abortEvent.get();
  context.status = [&](const std::string& text) {
    status_.push_back(text);
    abortEvent->Set();  // the user presses "abort" when the first progress shows
  };
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(GetAllGroups(ServerText(), context));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  // Only the first progress line appears, because the abort ends the list before 200.
  EXPECT_EQ(status_, std::vector<std::string>{"Now getting new groups 100"});
  ExpectOldStateKept();
}

TEST_F(GroupFetchTest, AbortEventSetBetweenLinesEndsTheList) {
  StoreOldState();
  auto abortEvent = plat::Event::Create(true, true);
  Opening().Expect("LIST").Line("215 list").Lines({"a.b", "c.d", "."});
  TGroupFetchContext context = Context();
  context.abortEvent = abortEvent.get();
  // With the event set, the list ends as failed even though the server sends a full list and its
  // ".".
  EXPECT_FALSE(GetAllGroups(ServerText(), context));
  ExpectOldStateKept();
}

TEST_F(GroupFetchTest, GroupFileThatCannotBeWrittenKeepsTheTime) {
  StoreOldState();
  std::filesystem::remove(GroupFile());
  // The file cannot be written over a folder, so the fetch fails. The time stays old, and the last
  // log line is marked with "!!! ".
  std::filesystem::create_directory(GroupFile());  // a folder where the file should go
  Opening().Expect("LIST").Line("215 list").Lines({"a.b", "."}).On("QUIT", "205 bye");
  EXPECT_FALSE(GetAllGroups(ServerText(), Context()));
  EXPECT_EQ(ReadLastGetGroup(Key()), kOldTime);
  ASSERT_FALSE(log_.empty());
  EXPECT_EQ(log_.back().substr(0, 4), "!!! ");
}

// While another TMyMemIniFile holds the state file, the fetch still writes the group file and
// succeeds. The stored time reads as before, and the poll's own entry survives when the poll
// saves.
TEST_F(GroupFetchTest, StateFileOpenElsewhereIsNotOverwritten) {
  StoreOldState();
  Opening().Expect("LIST").Line("215 list").Lines({"a.b", "."}).On("QUIT", "205 bye");
  {
    // A poll holds the state file with changes of its own.
    TMyMemIniFile poll(StateFilePath(Key()));
    poll.WriteString(Key(), "a.b", "[1-5]1-5");
    EXPECT_TRUE(GetAllGroups(ServerText(), Context()));
    EXPECT_EQ(ReadLastGetGroup(Key()), kOldTime);
    ASSERT_TRUE(poll.UpdateFile().ok());
  }
  EXPECT_EQ(ReadFileText(GroupFile()), "a.b\r\n");
  const TMyMemIniFile state(StateFilePath(Key()));
  EXPECT_EQ(state.ReadString(Key(), "a.b"), "[1-5]1-5");
}

// NEWGROUPS is sent with the stored time followed by GMT. New names, cut at a blank or tab, are
// appended after what found already held ("kept"). The group file is left unchanged.
TEST_F(GroupFetchTest, NewGroupsSinceTheStoredTime) {
  StoreOldState();
  ASSERT_TRUE(StoreLastGetGroup(Key(), "061206 235959").ok());
  Opening("111 20070102030405")
      .On("NEWGROUPS 061206 235959 GMT", "231 new groups")
      .Lines({"new.a 3 1 y", "New.b\t1 1 n", "."})
      .On("QUIT", "205 bye");
  std::vector<std::string> found = {"kept"};
  EXPECT_TRUE(GetNewGroups(ServerText(), found, Context()));

  EXPECT_EQ(found, (std::vector<std::string>{"kept", "new.a", "New.b"}));
  EXPECT_EQ(ReadFileText(GroupFile()), kOldList);
  // The next NEWGROUPS starts from the server's time of this one.
  EXPECT_EQ(ReadLastGetGroup(Key()), "070102 030405");
  EXPECT_TRUE(server_.Errors().empty()) << server_.Errors()[0];
}

// With no stored time, the server refuses NEWGROUPS. The fetch fails, found stays empty, no time
// is stored and no state file is created.
TEST_F(GroupFetchTest, NewGroupsBeforeAnyFullFetchChangeNothing) {
  Opening().On("NEWGROUPS ", "501 Usage: NEWGROUPS yymmdd hhmmss").On("QUIT", "205 bye");
  std::vector<std::string> found;
  EXPECT_FALSE(GetNewGroups(ServerText(), found, Context()));
  EXPECT_TRUE(found.empty());
  EXPECT_EQ(ReadLastGetGroup(Key()), "");
  EXPECT_FALSE(std::filesystem::exists(StateFilePath(Key())));
  EXPECT_TRUE(server_.Errors().empty()) << server_.Errors()[0];
}

// Leaving the scope destroys the thread while it waits on a silent server after LIST. The
// destructor must stop it long before the 30 s time-out.
TEST_F(GroupFetchTest, DestroyingARunningFetchStopsIt) {
  Opening().Expect("LIST").Line("215 list").Lines({"a.b"});  // then silent
  const auto start = std::chrono::steady_clock::now();
  {
    TGetGroupThread thread("127.0.0.1", server_.port(), "", "", true, 30000);
    ASSERT_TRUE(thread.Resume());
    ASSERT_TRUE(server_.WaitForLine("LIST", 5000));
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

}  // namespace
}  // namespace orvane::groups
