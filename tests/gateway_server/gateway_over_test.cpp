// A server that knows OVER but not XOVER: a poll lists the same messages, with
// and without pipelining, as a poll of a server that knows XOVER.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "plugin/gateway/protocol.h"
#include "tests/fixtures/scripted_nntp_server.h"
#include "tests/gateway_server/pop_client.h"

namespace orvane::gateway::testing {
namespace {

namespace fs = std::filesystem;
using orvane::test::NntpReaderOptions;
using orvane::test::ScriptedNntpServer;

// What a poll of one server gave.
struct Poll {
  std::string listing;  // LIST block
  std::string uids;     // UIDL block
  std::string state;    // the state file after QUIT
  std::vector<std::string> log;
  std::vector<std::string> commands;  // what the server received
};

// kXover answers XOVER. kOverOnly refuses XOVER and announces OVER in CAPABILITIES. kNeither
// refuses both XOVER and OVER.
enum class ServerKind { kXover, kOverOnly, kNeither };

// The newsgroups comp.a, comp.b and comp.c with three articles each.
void AddNews(ScriptedNntpServer& nntp) {
  auto& store = nntp.store();
  for (const char* group : {"comp.a", "comp.b", "comp.c"}) {
    store.AddGroup(group);
    for (int i = 1; i <= 3; ++i) {
      // Ids take the form "<comp.a1@x>", so each id is unique across the three groups.
      const std::string id = "<" + std::string(group) + std::to_string(i) + "@x>";
      store.AddArticle(store.MakeArticle(id, group, "Subject " + id, "Body\r\n"));
    }
  }
}

// Runs one whole poll (USER, PASS, LIST, UIDL, QUIT) against a new gateway form, using the given
// server behaviour and pipelining setting. It returns the listing, the UIDs, the state file, the
// log, and the commands the server received during this poll only.
Poll PollOnce(ScriptedNntpServer& nntp, ServerKind kind, bool pipelining,
              const std::string& refusal) {
  // The folder is named from the kind and the pipelining setting. It is emptied first and removed
  // at the end.
  const fs::path folder =
      fs::temp_directory_path() /
      ("orvane_over_" + std::to_string(static_cast<int>(kind)) + (pipelining ? "p" : "s"));
  fs::remove_all(folder);
  fs::create_directories(folder);
  auto& store = nntp.store();
  // The same server is reused across polls, so the lines it saw earlier are counted here and cut
  // off at the end.
  const std::size_t earlier = nntp.Lines().size();
  NntpReaderOptions options = store.options();
  // A returned string replaces the store's own answer, and nullopt lets the store answer as usual.
  options.on_command = [kind, refusal](const std::string& line) -> std::optional<std::string> {
    const bool xover = line.starts_with("XOVER");
    if (line == "CAPABILITIES") {
      std::string list = "101 Capability list:\r\nVERSION 2\r\nREADER\r\n";
      if (kind == ServerKind::kOverOnly) list += "OVER MSGID\r\n";
      return list + ".\r\n";
    }
    if (kind != ServerKind::kXover && xover) return refusal + "\r\n";
    if (kind == ServerKind::kNeither && line.starts_with("OVER")) return "500 What?\r\n";
    return std::nullopt;
  };
  store.SetOptions(options);

  const std::string account = "127.0.0.1:" + std::to_string(nntp.port());
  const std::string state_path = (folder / "state.ini").string();
  std::ofstream(state_path, std::ios::binary)
      << "[" << account << "]\r\ncomp.a=[1-3]1\r\ncomp.b=\r\ncomp.c=[1-3]1-2\r\n\r\n";
  GatewayFormConfig config;
  config.settings = [pipelining] {
    TNewsSettings settings;
    settings.Timeout = 5;
    settings.Pipelining = pipelining;
    return settings;
  };
  config.online = [] { return false; };
  config.save_credentials = [](const std::string&, const std::string&, const std::string&) {};
  config.state_file_path = [&state_path](const std::string&) { return state_path; };
  config.plugin_folder = folder.string() + "/";
  Poll poll;
  {
    TOrvaneProtocolForm form(std::move(config));
    EXPECT_TRUE(form.StartServer(0));
    PopClient pop(form.ListeningPort());
    EXPECT_EQ(pop.ReadLine(), "+OK Orvane POP-NNTP Gateway Server for V2 ready.");
    EXPECT_EQ(pop.Ask("USER " + account), "+OK Connecting to NNTP Server");
    EXPECT_EQ(pop.Ask("PASS pw"), "+OK Connected to NNTP Server");
    EXPECT_EQ(pop.Ask("LIST"), "+OK Collecting Articles in " + account);
    poll.listing = pop.ReadBlock();
    EXPECT_EQ(pop.Ask("UIDL"), "+OK UIDL Command Accepted");
    poll.uids = pop.ReadBlock();
    EXPECT_EQ(pop.Ask("QUIT"), "+OK Bye!");
    // The wait lets the gateway finish closing before the log is copied; the form is destroyed at
    // the closing brace.
    for (int i = 0; i < 500 && form.ConnectionCount() > 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    form.CopyLog(poll.log);
  }
  std::ifstream in(state_path, std::ios::binary);
  poll.state.assign(std::istreambuf_iterator<char>(in), {});
  const std::vector<std::string> lines = nntp.Lines();
  poll.commands.assign(lines.begin() + static_cast<std::ptrdiff_t>(earlier), lines.end());
  fs::remove_all(folder);
  return poll;
}

long Count(const std::vector<std::string>& lines, const std::string& line) {
  return std::count(lines.begin(), lines.end(), line);
}

TEST(GatewayOverTest, RefusedXoverFallsBackToOverWithTheSameListing) {
  ScriptedNntpServer nntp;
  AddNews(nntp);
  for (const bool pipelining : {false, true}) {
    // The XOVER poll is the reference that every OVER poll must match exactly.
    const Poll xover = PollOnce(nntp, ServerKind::kXover, pipelining, "");
    // comp.a 2-3, comp.b 1-3, comp.c 3.
    EXPECT_EQ(std::count(xover.listing.begin(), xover.listing.end(), '\n'), 7) << xover.listing;
    // A server that answers XOVER is never asked CAPABILITIES.
    EXPECT_EQ(Count(xover.commands, "CAPABILITIES"), 0);
    // Both a 500 and a 501 answer count as a refusal of XOVER.
    for (const char* refusal : {"500 Unknown command", "501 Syntax error"}) {
      SCOPED_TRACE(std::string(refusal) + (pipelining ? ", pipelining" : ""));
      const Poll over = PollOnce(nntp, ServerKind::kOverOnly, pipelining, refusal);
      EXPECT_EQ(over.listing, xover.listing);
      EXPECT_EQ(over.uids, xover.uids);
      EXPECT_EQ(over.state, xover.state);
      // The server is asked once, and OVER is used for every group.
      EXPECT_EQ(Count(over.commands, "CAPABILITIES"), 1);
      EXPECT_EQ(std::count_if(over.commands.begin(), over.commands.end(),
                              [](const std::string& c) { return c.starts_with("OVER "); }),
                3);
      EXPECT_EQ(Count(over.log, "--- XOVER refused, using OVER"), 1);
    }
  }
}

TEST(GatewayOverTest, ServerWithoutOverKeepsTheReadMarks) {
  ScriptedNntpServer nntp;
  AddNews(nntp);
  const Poll poll = PollOnce(nntp, ServerKind::kNeither, true, "500 Unknown command");
  // With neither command available, the listing is only the closing dot, and the earlier marks
  // stay in the state file.
  EXPECT_EQ(poll.listing, ".\n");
  EXPECT_EQ(Count(poll.log, "--- XOVER refused, OVER not offered"), 1);
  EXPECT_EQ(Count(poll.commands, "CAPABILITIES"), 1);
  EXPECT_NE(poll.state.find("comp.a=[1-3]1\r\n"), std::string::npos) << poll.state;
  EXPECT_NE(poll.state.find("comp.c=[1-3]1-2\r\n"), std::string::npos) << poll.state;
}

}  // namespace
}  // namespace orvane::gateway::testing
