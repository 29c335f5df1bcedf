// Drives the built host program through its command interface, as tests and
// people do: with a POP3 server of the test's own, and with the real plug-in.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <thread>

#include "platform/registry.h"
#include "platform/tcp_listener.h"
#include "platform/tcp_socket.h"
#include "tests/standin/child_process.h"
#include "tests/standin/temp_dir.h"

namespace standin {
namespace {

namespace fs = std::filesystem;

// Path of the host program. SetUp skips every test when it does not exist.
const std::string kBin = STANDIN_BIN_DIR;
const std::string kHost = kBin + "/velmo-standin";

// A POP3 server on 127.0.0.1 that serves a fixed set of mails to one client
// and records the commands it received.
class TinyPop3Server {
 public:
  struct Mail {
    std::string uidl, text;
  };

  explicit TinyPop3Server(std::vector<Mail> mails) : mails_(std::move(mails)) {
    // Port 0 lets the system choose a free port, which port() reads back. The thread then serves a
    // single client.
    listener_.Listen("127.0.0.1", 0);
    thread_ = std::thread([this] { Serve(); });
  }
  // Joining waits for Serve to return: after QUIT, after the connection ends, or after 20 seconds
  // with no client or no new data.
  ~TinyPop3Server() { thread_.join(); }

  int port() const { return listener_.Port(); }
  std::vector<std::string> commands() {
    // The lock guards commands_ because the serving thread appends to it while the test reads.
    std::lock_guard lock(mutex_);
    return commands_;
  }

 private:
  void Serve() {
    if (listener_.WaitAcceptable(20000) != plat::net::WaitResult::kReady) return;
    plat::net::TcpSocket client;
    if (listener_.Accept(client) != 0) return;
    client.SendAll("+OK tiny\r\n", 5000);
    std::string buffer;
    // Complete lines are cut off the buffer at CR LF. When no complete line is buffered, the loop
    // waits for more data, and a timeout or end of data ends the session.
    for (;;) {
      size_t lf = buffer.find("\r\n");
      if (lf == std::string::npos) {
        if (client.WaitReadable(20000) != plat::net::WaitResult::kReady) return;
        if (client.Receive(buffer) != plat::net::TcpSocket::RecvStatus::kData) return;
        continue;
      }
      const std::string line = buffer.substr(0, lf);
      buffer.erase(0, lf + 2);
      {
        std::lock_guard lock(mutex_);
        commands_.push_back(line);
      }
      client.SendAll(Reply(line), 5000);
      if (line == "QUIT") return;
    }
  }

  std::string Reply(const std::string& line) {
    const std::string word = line.substr(0, line.find(' '));
    // Any other command, such as USER, PASS, STAT, DELE or QUIT, just gets +OK.
    std::string reply = "+OK\r\n";
    if (word == "LIST" || word == "UIDL") {
      for (size_t i = 0; i < mails_.size(); ++i) {
        reply += std::to_string(i + 1) + " " +
                 (word == "LIST" ? std::to_string(mails_[i].text.size()) : mails_[i].uidl) + "\r\n";
      }
      reply += ".\r\n";
    } else if (word == "RETR") {
      const size_t n = std::stoul(line.substr(5));
      // Numbers outside 1 to the number of mails get -ERR.
      if (n < 1 || n > mails_.size()) return "-ERR no such message\r\n";
      const std::string& text = mails_[n - 1].text;
      for (size_t pos = 0, eol; (eol = text.find("\r\n", pos)) != std::string::npos;
           pos = eol + 2) {
        // A line whose first byte is a dot gets an extra dot, as POP3 requires. Each line keeps
        // its own CR LF.
        reply += (text[pos] == '.' ? "." : "") + text.substr(pos, eol + 2 - pos);
      }
      reply += ".\r\n";
    }
    return reply;
  }

  std::vector<Mail> mails_;
  plat::net::TcpListener listener_;
  std::mutex mutex_;
  std::vector<std::string> commands_;
  // The destructor joins this thread before any member is destroyed, so Serve never outlives the
  // listener or the mails it reads.
  std::thread thread_;
};

class StandinProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kHost)) GTEST_SKIP() << "velmo-standin is not built";
  }

  void StartHost(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> argv = {kHost, "--data", (dir_.path() / "data").string()};
    argv.insert(argv.end(), extra.begin(), extra.end());
    // The data folder must exist before the host starts. Tests that need files write them under
    // data/ first.
    fs::create_directories(dir_.path() / "data");
    ASSERT_TRUE(host_.Start(argv));
    ASSERT_EQ(host_.WaitFor("ready"), "ready");
  }

  TempDir dir_;
  ChildProcess host_;
};

TEST_F(StandinProcessTest, PollSkipsKnownMailsDeletesNewOnesAndFilesThem) {
  TinyPop3Server server({{"old", "Subject: seen before\r\n\r\nx\r\n"},
                         {"new", "Message-Id: <n@x>\r\nX-Orvane-To: fr.test\r\n\r\n.dot\r\n"}});
  const std::string port = std::to_string(server.port());
  // CurrProfile=1 selects PRF00001.ini, whose port is the test server's port.
  dir_.Write("data/news.mb/Mailbox.ini", "[General]\r\nCurrProfile=1\r\n");
  dir_.Write("data/news.mb/PRF00001.ini", "[Account]\r\nMailServer=127.0.0.1\r\nPOP3Port=" + port +
                                              "\r\nUserID=news.example\r\n"
                                              "POP3Password=pw\r\n");
  // The server's first mail has UIDL old, which is already listed here, so only message 2 is
  // fetched.
  dir_.Write("data/news.mb/Uidl.txt", "old\r\n");
  dir_.Write("data/news.mb/IFilter.def",
             "Version=1\r\n:Begin \"\"\r\n!M:news.mb\\fr\\test\\\r\n"
             "@1:X-Orvane-To:fr.test\tO\tI\r\n:End \"\"\r\n");
  StartHost();

  // The mailbox name is given without a trailing slash and is reported back with one.
  host_.Send("poll news.mb");
  const std::string done = host_.WaitFor("poll ");
  // listed counts both mails, skipped counts the known one, and received and filed both count the
  // new one, which the rule moves to news.mb/fr/test.
  EXPECT_EQ(done, "poll news.mb/ ok listed=2 skipped=1 received=1 filed=1");
  EXPECT_EQ(server.commands(),
            (std::vector<std::string>{"USER news.example", "PASS pw", "STAT", "LIST", "UIDL",
                                      "RETR 2", "DELE 2", "QUIT"}));
  const std::string filed = "news.mb/fr/test/?00000001";
  EXPECT_NE(std::find(host_.lines().begin(), host_.lines().end(), "filed " + filed),
            host_.lines().end());
  // The file path is the identifier's folder part, then the key, then .msg. The dot line is stored
  // without the dot the server added.
  EXPECT_EQ(dir_.Read("data/" + filed.substr(0, filed.find('?')) + "00000001.msg"),
            "Message-Id: <n@x>\r\nX-Orvane-To: fr.test\r\n\r\n.dot\r\n");
  // The new UIDL is recorded, so a later poll would skip it.
  EXPECT_NE(dir_.Read("data/news.mb/Uidl.txt").find("new"), std::string::npos);

  host_.Send("select mail " + filed);
  EXPECT_EQ(host_.WaitFor("selected"), "selected mail " + filed);
  // A folder identifier with .. steps is refused.
  host_.Send("select folder news.mb/../elsewhere/");
  EXPECT_EQ(host_.WaitFor("error").rfind("error identifier leaves the data folder", 0), 0u);
  host_.Send("quit");
  EXPECT_EQ(host_.WaitFor("bye"), "bye");
  EXPECT_EQ(host_.Wait(), 0);
}

TEST_F(StandinProcessTest, PollOfAMissingAccountIsReportedAsFailure) {
  StartHost();
  host_.Send("poll nothing.mb");
  // With no Mailbox.ini the poll fails, but the host still reports a poll line with received=0 and
  // an error text, and keeps running.
  EXPECT_EQ(host_.WaitFor("poll ").rfind("poll nothing.mb/ failed received=0 error=", 0), 0u);
  host_.CloseInput();  // end of input quits as well
  EXPECT_EQ(host_.WaitFor("bye"), "bye");
  EXPECT_EQ(host_.Wait(), 0);
}

// Every row of the command table: a line that does not fit is reported with
// the command's usage, in the order of the input, and the host goes on.
TEST_F(StandinProcessTest, MalformedAndFailingLinesAreReportedInOrder) {
  StartHost();
  const std::pair<const char*, const char*> lines[] = {
      {"frobnicate", "error unknown command: frobnicate"},
      {"poll", "error usage: poll MAILBOX"},
      {"select thing x", "error select needs one of: mailbox, folder, mail, mails"},
      {"select mail", "error usage: select mail ID"},
      {"answer maybe", "error unknown answer: maybe"},
      {"run", "error usage: run CAPTION"},
      {"statusbar now", "error usage: statusbar"},
      {"plugininfo now", "error usage: plugininfo"},
      {"registry get Partial", "error registry needs one of: set"},
      {"compose new", "error usage: compose MODE [PARENT-MAIL]"},
      {"header Two words: x", "error usage: header NAME[: VALUE]"},
      {"body \\q", "error unknown escape: \\\\q"},  // the error text is escaped too
      {"bodyfile", "error usage: bodyfile PATH"},
      {"press 4", "error usage: press 1|2|3"},
      {"outbox now", "error usage: outbox"},
      {"send it", "error usage: send"},
      {"quit now", "error usage: quit"},
      // Well-formed, but nothing to act on.
      {"run Nothing", "error no registered command: Nothing"},
      {"plugininfo", "error no plug-in loaded"},
      {"press 1", "error no compose window is open"},
  };
  // All lines are sent before any answer is read. Each error must therefore come back in input
  // order, and the host must still be running at the end.
  for (const auto& [line, error] : lines) host_.Send(line);
  for (const auto& [line, error] : lines) EXPECT_EQ(host_.WaitFor("error"), error) << line;
  host_.Send("quit");
  EXPECT_EQ(host_.WaitFor("bye"), "bye");
  EXPECT_EQ(host_.Wait(), 0);
}

TEST_F(StandinProcessTest, StopSignalsEndTheHostCleanly) {
  for (int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    ChildProcess host;
    fs::create_directories(dir_.path() / "data");
    ASSERT_TRUE(host.Start({kHost, "--data", (dir_.path() / "data").string()}));
    ASSERT_EQ(host.WaitFor("ready"), "ready");
    // Either signal leads to the same bye line and exit status 0 as the quit command.
    host.Signal(signal);
    EXPECT_EQ(host.WaitFor("bye"), "bye");
    EXPECT_EQ(host.Wait(), 0);
  }
}

// Without a plug-in nobody guards or posts: every header button reaches the
// host, and a sent message is mail, kept in the mailbox's "!sent" folder.
TEST_F(StandinProcessTest, ComposeWindowIsDrivenByCommandsAndSendsMail) {
  dir_.Write("data/news.mb/post/00000003.msg",
             "From: Author <author@example.org>\r\nSubject: Question\r\n"
             "Message-Id: <q@example.org>\r\n\r\nparent body\r\n");
  dir_.Write("body.txt", "from a file\n.dot\n");
  StartHost();
  host_.Send("header To");
  EXPECT_EQ(host_.WaitFor("error"), "error no compose window is open");

  // Mode 5 with a parent mail opens a reply. Its header is filled from the parent's header, and
  // the reference header carries key 3 in decimal.
  host_.Send("compose 5 news.mb/post/?00000003");
  const std::string opened = host_.WaitFor("compose ");
  ASSERT_EQ(opened.rfind("compose window=0x", 0), 0u) << opened;
  // The window handle starts at column 15, just after "compose window=", and runs to the next
  // space.
  const std::string window = opened.substr(15, opened.find(' ', 15) - 15);
  EXPECT_EQ(opened, "compose window=" + window + " mode=5 parent=news.mb/post/?00000003");
  EXPECT_EQ(host_.WaitFor("composeready"), "composeready window=" + window);
  for (const char* line : {"header To", "header Subject", "header X-Velmo-Ref", "header Cc"}) {
    host_.Send(line);
  }
  EXPECT_EQ(host_.WaitFor("header"), "header To=Author <author@example.org>");
  EXPECT_EQ(host_.WaitFor("header"), "header Subject=Re: Question");
  EXPECT_EQ(host_.WaitFor("header"), "header X-Velmo-Ref=news.mb/post/>3");
  EXPECT_EQ(host_.WaitFor("header"), "header Cc absent");

  host_.Send("header Subject: Answer");
  // A header name with a colon and nothing after it removes that header, so the sent text below
  // has no reference header.
  host_.Send("header X-Velmo-Ref:");
  // Body escapes: \n becomes a line break and \x21 becomes the byte 0x21, which shows up as "!" in
  // the sent body.
  host_.Send("body first\\nsecond\\x21");
  // Each press is reported first as a header button and then as pressed, since no plug-in
  // intercepts it.
  for (const char* line : {"press 1", "press 2", "press 3"}) host_.Send(line);
  for (const std::string n : {"1", "2", "3"}) {
    EXPECT_EQ(host_.WaitFor("headerbutton"), "headerbutton " + n + " window=" + window);
    EXPECT_EQ(host_.WaitFor("pressed"), "pressed " + n + " window=" + window);
  }
  host_.Send("outbox");
  EXPECT_EQ(host_.WaitFor("outbox"), "outbox window=" + window);
  host_.Send("send");
  // Sending stores the message in !sent under the first key, closes the window, and reports result
  // 0, in that order.
  EXPECT_EQ(host_.WaitFor("mailed"), "mailed news.mb/!sent/?00000001");
  EXPECT_EQ(host_.WaitFor("closed"), "closed window=" + window);
  EXPECT_EQ(host_.WaitFor("sent"), "sent result=0");

  // The next compose window takes its body from a file.
  host_.Send("compose 0");
  EXPECT_EQ(host_.WaitFor("composeready").rfind("composeready window=0x", 0), 0u);
  host_.Send("bodyfile " + (dir_.path() / "body.txt").string());
  // A missing body file is an error and leaves the window and its body unchanged, as the second
  // sent file shows.
  host_.Send("bodyfile " + (dir_.path() / "missing.txt").string());
  EXPECT_EQ(host_.WaitFor("error").rfind("error ", 0), 0u);
  host_.Send("send");
  EXPECT_EQ(host_.WaitFor("mailed"), "mailed news.mb/!sent/?00000002");
  // The window closed on send, so a second send finds none.
  host_.Send("send");
  EXPECT_EQ(host_.WaitFor("error"), "error no compose window is open");

  host_.Send("registry set Partial 1");
  host_.Send("registry set PartialSize 64");
  EXPECT_EQ(host_.WaitFor("registry"), "registry Partial=1");
  EXPECT_EQ(host_.WaitFor("registry"), "registry PartialSize=64");
  host_.Send("quit");
  EXPECT_EQ(host_.WaitFor("bye"), "bye");
  EXPECT_EQ(host_.Wait(), 0);

  const std::string first = dir_.Read("data/news.mb/!sent/00000001.msg");
  // The header part, up to and including the CR LF of its last line.
  const std::string header = first.substr(0, first.find("\r\n\r\n") + 2);
  // The edited Subject replaced the reply's subject, and Date is added after the lines already
  // present.
  EXPECT_NE(header.find("To: Author <author@example.org>\r\nSubject: Answer\r\n"
                        "In-Reply-To: <q@example.org>\r\nX-Mailer: Velmo 2.00 (stand-in)\r\n"
                        "Date: "),
            std::string::npos)
      << first;
  EXPECT_NE(header.find("\r\nMessage-Id: <"), std::string::npos) << first;
  EXPECT_EQ(header.find("X-Velmo-Ref"), std::string::npos) << first;
  // The typed LF became CR LF, and the body has no final line end because the typed body had none.
  EXPECT_EQ(first.substr(first.find("\r\n\r\n") + 4), "first\r\nsecond!");
  const std::string second = dir_.Read("data/news.mb/!sent/00000002.msg");
  // The file's LF line ends became CR LF, and the dot line was kept exactly as written.
  EXPECT_EQ(second.substr(second.find("\r\n\r\n") + 4), "from a file\r\n.dot\r\n");

  // Points the registry reader at the host's file to check what registry set wrote, then clears
  // that setting again.
  plat::registry::SetRegistryFile((dir_.path() / "data" / "registry.dat").string());
  const char* key = "Software\\Norvale\\V2\\Settings";
  EXPECT_EQ(plat::registry::ReadDword(plat::registry::Root::kCurrentUser, key, "Partial"), 1u);
  EXPECT_EQ(plat::registry::ReadDword(plat::registry::Root::kCurrentUser, key, "PartialSize"), 64u);
  plat::registry::SetRegistryFile("");
}

// The plug-in keeps its settings beside itself: a copy in the test's folder,
// with `settings` as its Orvane.ini when given. Empty when it is not built.
fs::path CopyPlugin(const TempDir& dir, const std::string& settings = {}) {
  const fs::path plugin = fs::path(kBin) / "Orvane.so";
  // An empty path tells the caller to skip the test.
  if (!fs::exists(plugin)) return {};
  const fs::path plugins = dir.path() / "plugins";
  fs::create_directories(plugins);
  fs::copy_file(plugin, plugins / "Orvane.so");
  fs::copy_file(fs::path(kBin) / "libOrvanePlatform.so", plugins / "libOrvanePlatform.so");
  if (!settings.empty()) dir.Write("plugins/Orvane.ini", settings);
  return plugins / "Orvane.so";
}

TEST_F(StandinProcessTest, StartsAndStopsTheRealPlugin) {
  const fs::path plugin = CopyPlugin(dir_);
  if (plugin.empty()) GTEST_SKIP() << "Orvane is not built yet";
  const fs::path plugins = plugin.parent_path();
  StartHost({"--plugin", plugin.string()});
  host_.Send("quit");
  EXPECT_EQ(host_.WaitFor("bye"), "bye");
  EXPECT_EQ(host_.Wait(), 0);
  // The plug-in wrote its settings file next to itself, since none was given.
  EXPECT_TRUE(fs::exists(plugins / "Orvane.ini"));
}

// A reply in a news folder reads the parent's header (VMA_GetHeader): the
// plug-in copies the host's text and leaves it to the host.
TEST_F(StandinProcessTest, RealPluginLeavesTheHostsTextsToTheHost) {
  // No gateway port, no upgrade question.
  const fs::path plugin = CopyPlugin(dir_, "[News]\r\nPOP3=0\r\nVersion=20000\r\n");
  if (plugin.empty()) GTEST_SKIP() << "Orvane is not built yet";
  dir_.Write("data/news.mb/Mailbox.ini", "[General]\r\nCurrProfile=0\r\n");
  dir_.Write("data/news.mb/post/news.ini",
             "[General]\r\nServer=127.0.0.1\r\nPort=119\r\nNewsgroup=orvane.test\r\n");
  dir_.Write("data/news.mb/post/0000001C.msg",
             "From: A <a@example.org>\r\nNewsgroups: orvane.test\r\nSubject: Question\r\n"
             "Message-Id: <p@example.org>\r\nX-Orvane-Server: 127.0.0.1:119\r\n"
             "X-Orvane-To: orvane.test\r\n\r\nbody\r\n");
  StartHost({"--plugin", plugin.string()});
  host_.Send("select folder news.mb/post/");
  host_.Send("compose 5 news.mb/post/?0000001C");
  host_.Send("header References");
  // References holds the parent's Message-Id, which was read from the host's header text.
  EXPECT_EQ(host_.WaitFor("header"), "header References=<p@example.org>");
  host_.Send("quit");
  EXPECT_EQ(host_.WaitFor("bye"), "bye");
  EXPECT_EQ(host_.Wait(), 0);
  // The whole run produced no error line.
  for (const std::string& line : host_.lines()) EXPECT_NE(line.rfind("error", 0), 0u) << line;
}

// Started without --plugin the host loads the library installed in its data
// folder's PlugIns, as the mail client does; it refuses to guess among two.
TEST_F(StandinProcessTest, LoadsThePluginInstalledInTheDataFolder) {
  const fs::path plugin = fs::path(kBin) / "Orvane.so";
  if (!fs::exists(plugin)) GTEST_SKIP() << "Orvane is not built yet";
  const fs::path plugIns = dir_.path() / "data" / "PlugIns";
  fs::create_directories(plugIns);
  fs::copy_file(plugin, plugIns / "Orvane.so");
  StartHost();
  host_.Send("plugininfo");
  // Without --plugin the host found the library in data/PlugIns and loaded it.
  EXPECT_EQ(host_.WaitFor("plugininfo ").rfind("plugininfo product=Orvane ", 0), 0u);
  host_.Send("quit");
  EXPECT_EQ(host_.WaitFor("bye"), "bye");
  EXPECT_EQ(host_.Wait(), 0);
  // The settings file is written next to the installed library.
  EXPECT_TRUE(fs::exists(plugIns / "Orvane.ini"));

  fs::copy_file(plugin, plugIns / "Second.so");
  ChildProcess second;
  ASSERT_TRUE(second.Start({kHost, "--data", (dir_.path() / "data").string()}));
  // With two libraries present the host refuses to start and exits with status 1 instead of
  // choosing one.
  EXPECT_EQ(second.WaitFor("error ").rfind("error several plug-in libraries: ", 0), 0u);
  EXPECT_EQ(second.Wait(), 1);
}

}  // namespace
}  // namespace standin
