// TOrvaneSock against the scripted NNTP server.
#include "plugin/nntp/orvanesock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/net.h"
#include "platform/tcp_listener.h"
#include "tests/fixtures/scripted_nntp_server.h"

using orvane::test::ScriptedNntpServer;
using Clock = std::chrono::steady_clock;

namespace {

// Each test gets a new scripted server and a socket aimed at it, with the log and disconnects
// gathered by callbacks. sock_ is declared after server_, so it is destroyed first and closes
// while the server still runs.
class OrvaneSockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sock_.Host = "127.0.0.1";
    sock_.Port = server_.port();
    sock_.TimeOut = 5000;  // generous: passing tests never wait for it
    // Appends here and copies in Log() take the same mutex, so a copy never sees an append half
    // done, whichever thread adds the line.
    sock_.OnLogOutput = [this](const std::string& line) {
      std::lock_guard<std::mutex> lock(log_mutex_);
      log_.push_back(line);
    };
    sock_.OnDisconnected = [this] { ++disconnects_; };
  }

  std::vector<std::string> Log() {
    std::lock_guard<std::mutex> lock(log_mutex_);
    return log_;
  }
  bool LogHas(const std::string& line) {
    auto l = Log();
    return std::find(l.begin(), l.end(), line) != l.end();
  }
  // compare over prefix.size() characters is 0 only when the line starts with prefix, so "---
  // Connect" counts the connect lines and nothing else.
  int LogCount(const std::string& prefix) {
    auto l = Log();
    return static_cast<int>(std::count_if(l.begin(), l.end(), [&](const std::string& s) {
      return s.compare(0, prefix.size(), prefix) == 0;
    }));
  }
  std::string Where() { return "127.0.0.1:" + std::to_string(server_.port()); }

  // SendCommand's reply to command, written over a string that held text
  // before: a command not sent or not answered must leave it empty.
  std::string ReplyTo(const std::string& command) {
    std::string reply = "junk";
    sock_.SendCommand(command, reply);
    return reply;
  }

  // Logs in on a script that ends with the server leaving (Close or Reset)
  // and waits until the server's side is gone, so that the client only
  // notices on its next use of the connection.
  void LoginThenServerLeaves() {
    ASSERT_TRUE(sock_.Login());
    // Connection 0's server side must be closed before going on, while the client has not yet read
    // the close.
    ASSERT_TRUE(server_.WaitForClosed(0, 5000));
  }

  // A script that greets and answers MODE READER.
  orvane::test::NntpScript& Greeted(const std::string& greeting = "200 news ready") {
    // AddConnection scripts the next accepted connection. Further steps chained on the returned
    // script run after these two.
    return server_.AddConnection().Line(greeting).On("MODE READER", "200 reader mode");
  }

  ScriptedNntpServer server_;
  TOrvaneSock sock_;
  std::mutex log_mutex_;
  std::vector<std::string> log_;
  std::atomic<int> disconnects_{0};
};

}  // namespace

TEST_F(OrvaneSockTest, DefaultsOfTheConstructor) {
  TOrvaneSock s;
  // A new socket has a 30000 ms time-out, no credentials and an empty buffer. Its reads fail at
  // once since it is not connected.
  EXPECT_EQ(s.TimeOut, 30000);
  EXPECT_TRUE(s.UserName.empty());
  EXPECT_TRUE(s.Password.empty());
  EXPECT_TRUE(s.ReceiveBuffer.empty());
  EXPECT_FALSE(s.Connected());
  std::string line;
  EXPECT_FALSE(s.ReadLine(line));
  EXPECT_FALSE(s.ReadData(line));
}

TEST_F(OrvaneSockTest, Greeting200LogsAndProceeds) {
  Greeted("200 news.example.org ready (posting ok)");
  ASSERT_TRUE(sock_.Login());
  EXPECT_TRUE(sock_.Connected());
  auto log = Log();
  ASSERT_GE(log.size(), 4u);
  // The log order is the connect marker with host and port, the greeting, the command and its
  // reply, each without its line end.
  EXPECT_EQ(log[0], "--- Connect to " + Where());
  EXPECT_EQ(log[1], "200 news.example.org ready (posting ok)");
  EXPECT_EQ(log[2], "MODE READER");
  EXPECT_EQ(log[3], "200 reader mode");
  // The server's record may lag the client, so the test waits for the line.
  ASSERT_TRUE(server_.WaitForLine("MODE READER", 5000));
  EXPECT_TRUE(server_.Errors().empty());
}

TEST_F(OrvaneSockTest, Greeting201Proceeds) {
  Greeted("201 no posting");
  EXPECT_TRUE(sock_.Login());
  EXPECT_TRUE(LogHas("201 no posting"));
}

TEST_F(OrvaneSockTest, Greeting502Fails) {
  // A 502 greeting fails Login before MODE READER goes out, and the server sees the close with no
  // line from the client.
  server_.AddConnection().Line("502 access denied");
  EXPECT_FALSE(sock_.Login());
  EXPECT_FALSE(sock_.Connected());
  EXPECT_TRUE(LogHas("502 access denied"));
  EXPECT_FALSE(LogHas("MODE READER"));
  ASSERT_TRUE(server_.WaitForClosed(0, 5000));
  EXPECT_TRUE(server_.Lines(0).empty());
}

TEST_F(OrvaneSockTest, Greeting400WaitsUntilTimeOutThenFails) {
  // A 4xx greeting does not end Login; it waits for a 2xx until TimeOut, 300 ms here, so at least
  // 250 ms pass before it fails.
  server_.AddConnection().Line("400 service temporarily unavailable");
  sock_.TimeOut = 300;
  auto start = Clock::now();
  EXPECT_FALSE(sock_.Login());
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(250));  // it waited for TimeOut
  EXPECT_TRUE(LogHas("400 service temporarily unavailable"));
  EXPECT_FALSE(LogHas("MODE READER"));
  EXPECT_TRUE(server_.Lines(0).empty());
}

TEST_F(OrvaneSockTest, LinesBeforeThe2xxGreetingAreReadPast) {
  // Lines before the first 2xx are logged and passed over, and the 200 line ends the wait.
  server_.AddConnection()
      .Lines({"100 informational", "400 please wait", "200 ready now"})
      .On("MODE READER", "200 ok");
  ASSERT_TRUE(sock_.Login());
  EXPECT_TRUE(LogHas("100 informational"));
  EXPECT_TRUE(LogHas("400 please wait"));
  EXPECT_TRUE(LogHas("200 ready now"));
}

TEST_F(OrvaneSockTest, EmptyUserNameSendsOnlyModeReader) {
  // With an empty UserName no AUTHINFO is sent, and Quit adds only QUIT.
  Greeted().On("QUIT", "205 bye");
  ASSERT_TRUE(sock_.Login());
  sock_.Quit();
  ASSERT_TRUE(server_.WaitForClosed(0, 5000));
  EXPECT_EQ(server_.Lines(0), (std::vector<std::string>{"MODE READER", "QUIT"}));
  EXPECT_TRUE(server_.Errors().empty());
}

// The log shows eight asterisks whatever the password's length (11 characters here, 5 for "other"
// in PasswordIsMaskedInAnyCommand), while the server gets the real one.
TEST_F(OrvaneSockTest, AuthinfoLoginSucceedsAndHidesThePassword) {
  Greeted()
      .On("AUTHINFO USER joe", "381 password please")
      .On("AUTHINFO PASS s3cr3t-word", "281 welcome");
  sock_.UserName = "joe";
  sock_.Password = "s3cr3t-word";
  ASSERT_TRUE(sock_.Login());
  EXPECT_TRUE(LogHas("AUTHINFO USER joe"));
  EXPECT_TRUE(LogHas("AUTHINFO PASS ********"));
  EXPECT_TRUE(LogHas("281 welcome"));
  for (const auto& line : Log()) EXPECT_EQ(line.find("s3cr3t-word"), std::string::npos) << line;
  ASSERT_TRUE(server_.WaitForLine("AUTHINFO PASS s3cr3t-word", 5000));
  EXPECT_TRUE(server_.Errors().empty());
}

TEST_F(OrvaneSockTest, AuthinfoUserAnswered281LogsInWithoutPassword) {
  // A 281 to AUTHINFO USER completes the login, so PASS is never sent although Password is set,
  // and DATE is the next line.
  Greeted().On("AUTHINFO USER joe", "281 ok without password").On("DATE", "111 20240101000000");
  sock_.UserName = "joe";
  sock_.Password = "pw";
  ASSERT_TRUE(sock_.Login());
  EXPECT_EQ(sock_.SendCommand("DATE"), "111 20240101000000\r\n");
  EXPECT_EQ(server_.Lines(0),
            (std::vector<std::string>{"MODE READER", "AUTHINFO USER joe", "DATE"}));
}

TEST_F(OrvaneSockTest, AuthinfoUserRefusedFails) {
  // Each refusal fails Login and closes the connection. A new socket per round and the index from
  // ConnectionCount make each round check its own connection.
  for (const char* refusal : {"481 no such user", "502 not permitted", "482 out of sequence"}) {
    SCOPED_TRACE(refusal);
    TOrvaneSock sock;
    sock.UserName = "joe";
    const int index = server_.ConnectionCount();
    Greeted().On("AUTHINFO USER joe", refusal);
    sock.Host = ScriptedNntpServer::host();
    sock.Port = server_.port();
    EXPECT_FALSE(sock.Login());
    EXPECT_FALSE(sock.Connected());
    ASSERT_TRUE(server_.WaitForClosed(index, 5000));
    EXPECT_EQ(server_.Lines(index), (std::vector<std::string>{"MODE READER", "AUTHINFO USER joe"}));
  }
}

TEST_F(OrvaneSockTest, WrongPasswordFailsAndIsNotLogged) {
  Greeted().On("AUTHINFO USER joe", "381 more").On("AUTHINFO PASS wrong-pw", "481 denied");
  sock_.UserName = "joe";
  sock_.Password = "wrong-pw";
  EXPECT_FALSE(sock_.Login());
  EXPECT_TRUE(LogHas("481 denied"));
  for (const auto& line : Log()) EXPECT_EQ(line.find("wrong-pw"), std::string::npos) << line;
}

TEST_F(OrvaneSockTest, PasswordIsMaskedInAnyCommand) {
  // UserName is empty, so Login sends no PASS. The masking then applies to a PASS sent through
  // SendCommand.
  Greeted().ExpectPrefix("AUTHINFO PASS").Line("281 ok");
  ASSERT_TRUE(sock_.Login());
  std::string reply;
  sock_.SendCommand("AUTHINFO PASS other", reply);
  EXPECT_EQ(reply, "281 ok\r\n");
  EXPECT_TRUE(LogHas("AUTHINFO PASS ********"));
  EXPECT_FALSE(LogHas("AUTHINFO PASS other"));
}

TEST_F(OrvaneSockTest, ReplySplitOverSegmentsIsReturnedWhole) {
  // The reply arrives in four pieces, with CR and LF in different ones. SendCommand joins them
  // into one line and leaves nothing buffered.
  Greeted().Expect("GROUP alt.test").SendSplit({"21", "1 3 1 3 al", "t.test\r", "\n"}, 30);
  ASSERT_TRUE(sock_.Login());
  std::string reply;
  sock_.SendCommand("GROUP alt.test", reply);
  EXPECT_EQ(reply, "211 3 1 3 alt.test\r\n");
  EXPECT_TRUE(LogHas("211 3 1 3 alt.test"));  // trimmed in the log
  EXPECT_TRUE(sock_.ReceiveBuffer.empty());
}

TEST_F(OrvaneSockTest, TwoRepliesInOneSegmentAreReturnedOneByOne) {
  // Both replies arrive in one send. The second stays in ReceiveBuffer, and ReadLine takes it from
  // there.
  Greeted().Expect("GROUP alt.test").Lines({"211 3 1 3 alt.test", "224 overview follows"});
  ASSERT_TRUE(sock_.Login());
  std::string reply = sock_.SendCommand("GROUP alt.test");
  EXPECT_EQ(reply, "211 3 1 3 alt.test\r\n");
  // The second reply came with the first and waits in ReceiveBuffer.
  EXPECT_EQ(sock_.ReceiveBuffer.View(), "224 overview follows\r\n");
  std::string line;
  ASSERT_TRUE(sock_.ReadLine(line));
  EXPECT_EQ(line, "224 overview follows\r\n");
  EXPECT_TRUE(sock_.ReceiveBuffer.empty());
}

TEST_F(OrvaneSockTest, ReadDataAfterReadLineReturnsTheBufferFirst) {
  Greeted().Expect("ARTICLE 1").Send("220 1 <a@b> article\r\nSubject: x\r\n\r\nbody\r\n.\r\n");
  ASSERT_TRUE(sock_.Login());
  std::string reply = sock_.SendCommand("ARTICLE 1");
  EXPECT_EQ(reply, "220 1 <a@b> article\r\n");
  std::string rest = "Subject: x\r\n\r\nbody\r\n.\r\n";
  std::string buffered = sock_.ReceiveBuffer.str();
  ASSERT_FALSE(buffered.empty());
  std::string data;
  // ReadData first returns exactly the buffered bytes and empties the buffer. Later calls read
  // from the connection until the whole article is in hand.
  ASSERT_TRUE(sock_.ReadData(data));
  EXPECT_EQ(data, buffered);
  EXPECT_TRUE(sock_.ReceiveBuffer.empty());
  std::string all = data;
  while (all.size() < rest.size()) {
    ASSERT_TRUE(sock_.ReadData(data));
    all += data;
  }
  EXPECT_EQ(all, rest);
}

TEST_F(OrvaneSockTest, DotStuffedLinesArePassedOnUnchanged) {
  // Dot-stuffing is not undone: "..leading dot" and the "." line come back as sent, with their
  // line ends.
  Greeted().Expect("BODY 1").Send("222 1 <a@b> body\r\n..leading dot\r\n.\r\n");
  ASSERT_TRUE(sock_.Login());
  EXPECT_EQ(sock_.SendCommand("BODY 1"), "222 1 <a@b> body\r\n");
  std::string line;
  ASSERT_TRUE(sock_.ReadLine(line));
  EXPECT_EQ(line, "..leading dot\r\n");
  ASSERT_TRUE(sock_.ReadLine(line));
  EXPECT_EQ(line, ".\r\n");
}

TEST_F(OrvaneSockTest, LineOf16385BytesWithoutLineEndFails) {
  // 16385 bytes without a line end fail: SendCommand returns an empty reply, and ReadLine fails
  // with line empty. The 16002-byte line of the next test is read, so the limit lies between the
  // two.
  Greeted().Expect("XOVER").Send(std::string(16385, 'x'));
  ASSERT_TRUE(sock_.Login());
  std::string reply = sock_.SendCommand("XOVER");
  EXPECT_TRUE(reply.empty());
  std::string line;
  EXPECT_FALSE(sock_.ReadLine(line));
  EXPECT_TRUE(line.empty());
}

TEST_F(OrvaneSockTest, LongLineWithinTheLimitIsRead) {
  std::string text(16000, 'y');
  Greeted().Expect("XOVER").SendChunked(text + "\r\n", 4000, 10);
  ASSERT_TRUE(sock_.Login());
  EXPECT_EQ(sock_.SendCommand("XOVER"), text + "\r\n");
}

TEST_F(OrvaneSockTest, SendCommandAfterQuitSendsNothing) {
  Greeted().On("QUIT", "205 bye");
  ASSERT_TRUE(sock_.Login());
  sock_.Quit();
  EXPECT_FALSE(sock_.Connected());
  // After Quit a command is neither sent nor logged, and its reply is cleared.
  EXPECT_TRUE(ReplyTo("GROUP alt.test").empty());
  ASSERT_TRUE(server_.WaitForClosed(0, 5000));
  EXPECT_EQ(server_.Lines(0), (std::vector<std::string>{"MODE READER", "QUIT"}));
  EXPECT_FALSE(LogHas("GROUP alt.test"));
}

TEST_F(OrvaneSockTest, ServerCloseIsReportedOnceAndLaterCommandsGetNoReply) {
  // The server closes right after MODE READER. The first command finds the connection gone and
  // gets no reply, and so do later ones.
  Greeted().Close();
  ASSERT_NO_FATAL_FAILURE(LoginThenServerLeaves());
  EXPECT_TRUE(ReplyTo("GROUP alt.test").empty());
  EXPECT_FALSE(sock_.Connected());
  EXPECT_TRUE(ReplyTo("GROUP alt.test").empty());
  std::string line;
  EXPECT_FALSE(sock_.ReadLine(line));
  sock_.Quit();
  // However many calls meet the lost connection, it is reported once: one callback and one
  // disconnect line, and Quit adds none.
  EXPECT_EQ(disconnects_.load(), 1);
  EXPECT_EQ(LogCount("--- Disconnect to "), 1);
  EXPECT_TRUE(LogHas("--- Disconnect to " + Where()));
}

TEST_F(OrvaneSockTest, ResetByPeerIsLoggedAsSocketError) {
  // A reset is logged as "!!! ", the message and the code again in parentheses. The socket ends
  // disconnected, with one callback.
  Greeted().Expect("GROUP x").Reset();
  ASSERT_TRUE(sock_.Login());
  EXPECT_TRUE(sock_.SendCommand("GROUP x").empty());
  EXPECT_FALSE(sock_.Connected());
  EXPECT_TRUE(LogHas("!!! 10054:Connection reset by peer (errno=10054)"));
  EXPECT_EQ(disconnects_.load(), 1);
}

TEST_F(OrvaneSockTest, QuitSendsQuitAndDisconnects) {
  Greeted().On("QUIT", "205 closing connection");
  ASSERT_TRUE(sock_.Login());
  sock_.Quit();
  // Quit logs QUIT, its reply and the disconnect line last, and a second Quit reports nothing.
  EXPECT_FALSE(sock_.Connected());
  auto log = Log();
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[log.size() - 3], "QUIT");
  EXPECT_EQ(log[log.size() - 2], "205 closing connection");
  EXPECT_EQ(log[log.size() - 1], "--- Disconnect to " + Where());
  EXPECT_EQ(disconnects_.load(), 1);
  sock_.Quit();  // nothing more
  EXPECT_EQ(disconnects_.load(), 1);
}

TEST_F(OrvaneSockTest, SameInstanceLogsInAgain) {
  Greeted().On("QUIT", "205 bye");
  Greeted().On("QUIT", "205 bye");
  ASSERT_TRUE(sock_.Login());
  // Login on a connected socket fails with "Already connected". After Quit the same object logs in
  // on the second scripted connection.
  EXPECT_FALSE(sock_.Login()) << "already connected";
  EXPECT_EQ(sock_.LastFailure(), "Already connected");
  sock_.Quit();
  ASSERT_TRUE(sock_.Login());
  sock_.Quit();
  EXPECT_EQ(LogCount("--- Connect to "), 2);
  EXPECT_EQ(LogCount("--- Disconnect to "), 2);
  EXPECT_TRUE(server_.Errors().empty());
}

TEST_F(OrvaneSockTest, ConnectionRefusedIsLogged) {
  plat::net::TcpListener l;
  ASSERT_EQ(l.Listen("127.0.0.1", 0), 0);
  sock_.Port = l.Port();
  l.Close();
  EXPECT_FALSE(sock_.Login());
  EXPECT_TRUE(LogHas("!!! 10061:Connection refused (errno=10061)"));
  EXPECT_EQ(sock_.LastError(), 10061);
  // A failed connect writes no connect line and reports no disconnect, but the error is logged and
  // kept in LastError.
  EXPECT_EQ(sock_.LastFailure(), "Connection Failed");
  EXPECT_EQ(LogCount("--- Connect"), 0);
  EXPECT_EQ(disconnects_.load(), 0);
}

TEST_F(OrvaneSockTest, ConnectTimeOutIsLogged) {
  // The backlog-1 queue is filled as in the socket-layer test, so Login's connect gets no answer
  // within its 300 ms.
  plat::net::TcpListener full;  // never accepts; its queue fills up
  ASSERT_EQ(full.Listen("127.0.0.1", 0, 1), 0);
  std::vector<plat::net::TcpSocket> fillers(32);
  sock_.Port = full.Port();
  sock_.TimeOut = 300;
  for (auto& f : fillers) {
    if (f.Connect("127.0.0.1", full.Port(), 300) != 0) break;
  }
  EXPECT_FALSE(sock_.Login());
  EXPECT_TRUE(sock_.TimedOut());
  EXPECT_EQ(sock_.LastFailure(), "Connection Timed out");
  EXPECT_TRUE(LogHas("!!! 10060:Connection timed out (errno=10060)"));
  // No line starts with "--- ": a connect that times out logs neither connect nor disconnect.
  EXPECT_EQ(LogCount("--- "), 0);
}

TEST_F(OrvaneSockTest, IdleConnectionResetByServerIsNoticedBeforeSending) {
  // The server resets right after MODE READER. The next command notices this, returns no reply and
  // logs the reset.
  Greeted().Reset();
  ASSERT_NO_FATAL_FAILURE(LoginThenServerLeaves());
  EXPECT_TRUE(ReplyTo("GROUP alt.test").empty());
  EXPECT_FALSE(sock_.Connected());
  EXPECT_TRUE(LogHas("!!! 10054:Connection reset by peer (errno=10054)"));
  EXPECT_EQ(disconnects_.load(), 1);
}

TEST_F(OrvaneSockTest, HostNameIsResolved) {
  Greeted();
  sock_.Host = "localhost";
  ASSERT_TRUE(sock_.Login());
  // The connect line names the host as given, not its resolved address.
  EXPECT_TRUE(LogHas("--- Connect to localhost:" + std::to_string(server_.port())));
}

TEST_F(OrvaneSockTest, ReadLineEndsAtTimeOut) {
  Greeted();
  ASSERT_TRUE(sock_.Login());
  sock_.TimeOut = 300;
  std::string line;
  EXPECT_FALSE(sock_.ReadLine(line));
  EXPECT_FALSE(sock_.ReadData(line));
  EXPECT_TRUE(line.empty());
  // Set after Login, the 300 ms applies to both reads. They time out with line empty, and the
  // connection stays open.
  EXPECT_TRUE(sock_.Connected());  // a time-out does not close
}

TEST_F(OrvaneSockTest, SendDataArrivesByteForByteAndIsNotLogged) {
  Greeted().On("POST", "340 send article").ExpectData().Line("240 article posted");
  ASSERT_TRUE(sock_.Login());
  // Larger than the socket buffers, so the send has to wait for the server.
  std::string article = "Subject: raw\r\n\r\n..stuffed\r\nbare LF\n\tTAB \x01\xff\r\n";
  // Adds "line i" followed by i % 997 letters z, for example 3 for i = 3, until the article
  // reaches 1 MiB.
  for (int i = 0; article.size() < 1024 * 1024; ++i) {
    article += "line " + std::to_string(i) + std::string(i % 997, 'z') + "\r\n";
  }
  ASSERT_EQ(sock_.SendCommand("POST"), "340 send article\r\n");
  ASSERT_TRUE(sock_.SendData(article));
  EXPECT_TRUE(sock_.SendData(""));
  EXPECT_EQ(sock_.SendCommand("."), "240 article posted\r\n");
  // The server got exactly the bytes given, with nothing escaped. The log ends with the four lines
  // of the exchange and leaves the article out.
  EXPECT_EQ(server_.Raw(0), "MODE READER\r\nPOST\r\n" + article + ".\r\n");
  auto log = Log();
  ASSERT_GE(log.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(log.end() - 4, log.end()),
            (std::vector<std::string>{"POST", "340 send article", ".", "240 article posted"}));
  EXPECT_TRUE(server_.Errors().empty());
}

TEST_F(OrvaneSockTest, SendDataFailsWhenNotConnectedOrTheServerHasGone) {
  EXPECT_FALSE(sock_.SendData("x"));
  EXPECT_EQ(sock_.LastFailure(), "Not connected");
  Greeted().On("POST", "340 send article").Reset();
  ASSERT_TRUE(sock_.Login());
  ASSERT_EQ(sock_.SendCommand("POST"), "340 send article\r\n");
  ASSERT_TRUE(server_.WaitForClosed(0, 5000));
  // After the reset, the 4 MiB send fails, logs the reset and closes with one callback. Later
  // sends fail as not connected.
  EXPECT_FALSE(sock_.SendData(std::string(4 * 1024 * 1024, 'a')));
  EXPECT_FALSE(sock_.Connected());
  EXPECT_TRUE(LogHas("!!! 10054:Connection reset by peer (errno=10054)"));
  EXPECT_EQ(disconnects_.load(), 1);
  EXPECT_FALSE(sock_.SendData("x"));
  EXPECT_EQ(sock_.LastFailure(), "Not connected");
}

TEST_F(OrvaneSockTest, CancelEndsASendTheServerDoesNotTake) {
  plat::net::TcpListener deaf;  // completes the connect but never reads
  ASSERT_EQ(deaf.Listen("127.0.0.1", 0), 0);
  sock_.Port = deaf.Port();
  sock_.TimeOut = 60000;
  // Connect opens the connection without waiting for a greeting, which this listener never sends.
  ASSERT_TRUE(sock_.Connect());
  std::thread canceller([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    sock_.Cancel();
  });
  auto start = Clock::now();
  // Nobody reads, so the 64 MiB send stalls. The Cancel made 100 ms later ends it well before the
  // 60 s TimeOut.
  EXPECT_FALSE(sock_.SendData(std::string(64 * 1024 * 1024, 'b')));
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
  canceller.join();
  EXPECT_EQ(sock_.LastFailure(), "Socket send aborted");
  // The cancelled send keeps the connection and logs no "!!! " line. The next SendData also fails,
  // since no read has met the abort yet.
  EXPECT_TRUE(sock_.Connected());  // a cancelled send does not close
  EXPECT_FALSE(sock_.SendData("x"));
  EXPECT_EQ(LogCount("!!! "), 0);
}

TEST_F(OrvaneSockTest, CancelFromAnotherThreadEndsReadLinePromptly) {
  Greeted();
  ASSERT_TRUE(sock_.Login());
  sock_.TimeOut = 60000;
  std::thread canceller([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    sock_.Cancel();
  });
  auto start = Clock::now();
  std::string line;
  // Nothing arrives, so only the Cancel 100 ms later ends ReadLine, well before TimeOut, and the
  // connection is kept.
  EXPECT_FALSE(sock_.ReadLine(line));
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
  canceller.join();
  EXPECT_EQ(sock_.LastFailure(), "Socket readln aborted");
  EXPECT_TRUE(sock_.Connected());
}

// A read that meets the abort flag clears it, so the conversation still ends
// with QUIT; until a read meets it, sends fail.
TEST_F(OrvaneSockTest, QuitAfterACancelledReadSendsQuit) {
  struct Case {
    const char* name;
    bool line;  // ReadLine, else ReadData
    const char* failure;
  };
  const Case cases[] = {{"ReadLine", true, "Socket readln aborted"},
                        {"ReadData", false, "Socket send aborted"}};
  // i is also the server connection used in round i, since each round adds one script and logs in
  // again on sock_.
  for (int i = 0; i < 2; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    Greeted().On("QUIT", "205 bye");
    ASSERT_TRUE(sock_.Login());
    std::thread canceller([this] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      sock_.Cancel();
    });
    std::string text;
    // The failure text depends on the read: ReadLine gives the readln text, and ReadData the send
    // text.
    EXPECT_FALSE(c.line ? sock_.ReadLine(text) : sock_.ReadData(text));
    canceller.join();
    EXPECT_EQ(sock_.LastFailure(), c.failure);
    // The read that met the cancel cleared it, so Quit can still send QUIT.
    EXPECT_FALSE(sock_.Aborted());
    sock_.Quit();
    EXPECT_FALSE(sock_.Connected());
    ASSERT_TRUE(server_.WaitForLineCount(i, 2, 5000));
    EXPECT_EQ(server_.Lines(i), (std::vector<std::string>{"MODE READER", "QUIT"}));
  }
  EXPECT_EQ(LogCount("205 bye"), 2);
  EXPECT_TRUE(server_.Errors().empty());

  // A Cancel that no read has met yet makes the next send fail.
  Greeted();
  ASSERT_TRUE(sock_.Login());
  // Cancel with no read after it leaves the flag set.
  sock_.Cancel();
  EXPECT_FALSE(sock_.SendData("x"));
  EXPECT_EQ(sock_.LastFailure(), "Socket send aborted");
}

TEST_F(OrvaneSockTest, CancelEndsAWaitForTheGreeting) {
  server_.AddConnection();  // accepts and stays silent
  sock_.TimeOut = 60000;
  std::thread canceller([this] {
    // The canceller waits for the connection first, so Cancel lands while Login waits for the
    // greeting. A Cancel made before Login would be cleared by it.
    ASSERT_TRUE(server_.WaitForConnections(1, 10000));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    sock_.Cancel();
  });
  auto start = Clock::now();
  EXPECT_FALSE(sock_.Login());
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
  canceller.join();
  EXPECT_FALSE(sock_.Connected());
}

TEST_F(OrvaneSockTest, LoginClearsAnEarlierCancel) {
  Greeted();
  // Cancel sets Aborted with no connection, and Login clears it.
  sock_.Cancel();
  EXPECT_TRUE(sock_.Aborted());
  ASSERT_TRUE(sock_.Login());
  EXPECT_FALSE(sock_.Aborted());
}

TEST_F(OrvaneSockTest, DestructorClosesWithoutCallbacks) {
  Greeted();
  int base = plat::net::LiveSocketCount();
  int callbacks = 0;
  {
    TOrvaneSock s;
    s.Host = "127.0.0.1";
    s.Port = server_.port();
    s.TimeOut = 5000;
    ASSERT_TRUE(s.Login());
    // Both ends are counted because the scripted server runs in this process.
    EXPECT_EQ(plat::net::LiveSocketCount(), base + 2);  // client and the server's end
    // The callbacks are set only after Login, so only calls made during destruction could count.
    // None are made, and both sockets go.
    s.OnDisconnected = [&] { ++callbacks; };
    s.OnLogOutput = [&](const std::string&) { ++callbacks; };
  }  // freed while connected
  EXPECT_EQ(callbacks, 0);
  ASSERT_TRUE(server_.WaitForClosed(0, 5000));  // the server saw the close
  EXPECT_EQ(plat::net::LiveSocketCount(), base);
}

// ---- Pipelining ----

TEST_F(OrvaneSockTest, RepliesOfCommandsSentAheadComeInOrderAndAreLoggedWithThem) {
  // The block of ARTICLE 1 holds a dot-stuffed line, a line longer than a
  // segment and a terminator split over segments; STAT's reply follows at once.
  const std::string long_line(70000, 'x');
  // GROUP, ARTICLE 1 and STAT 2 must all arrive before the server answers. SendAhead's second
  // argument is true for the commands whose reply is a block ending in a "." line.
  Greeted()
      .Expect("GROUP alt.test")
      .Expect("ARTICLE 1")
      .Expect("STAT 2")
      .SendSplit({"211 2 1 2 alt.test\r\n220 1 <a@b>\r\nSubject: x\r\n\r\n..dot\r\n.",
                  long_line + "\r\n.", "\r", "\n223 2 <c@d>\r\n"},
                 20)
      .Expect("HEAD 2")
      .Send("221 2 <c@d>\r\nSubject: y\r\n.\r\n")
      .On("DATE", "111 20240101000000");
  ASSERT_TRUE(sock_.Login());
  ASSERT_TRUE(sock_.SendAhead("GROUP alt.test", false));
  ASSERT_TRUE(sock_.SendAhead("ARTICLE 1", true));
  ASSERT_TRUE(sock_.SendAhead("STAT 2", false));
  // Three replies are owed, oldest first. IsPending finds any of them, not only the next.
  EXPECT_EQ(sock_.PendingReplies(), 3u);
  EXPECT_EQ(sock_.NextPending(), "GROUP alt.test");
  EXPECT_TRUE(sock_.IsPending("STAT 2"));
  const std::size_t logged = Log().size();
  std::string reply;
  // ReadReply takes the oldest reply. SkipReply then drops ARTICLE 1's reply and its whole block,
  // across the long line and the split terminator, so STAT's reply comes next.
  sock_.ReadReply(reply);
  EXPECT_EQ(reply, "211 2 1 2 alt.test\r\n");
  EXPECT_TRUE(sock_.SkipReply());
  sock_.ReadReply(reply);
  EXPECT_EQ(reply, "223 2 <c@d>\r\n");
  EXPECT_EQ(sock_.PendingReplies(), 0u);
  // SendCommand reads its own reply, not one owed for a command sent ahead.
  ASSERT_TRUE(sock_.SendAhead("HEAD 2", true));
  EXPECT_EQ(ReplyTo("DATE"), "111 20240101000000\r\n");
  // Each command is logged with its reply when the reply is read, not when sent ahead. Skipped and
  // passed-over replies leave no lines, so ARTICLE 1 and HEAD 2 are absent.
  const std::vector<std::string> log = Log();
  EXPECT_EQ(std::vector<std::string>(log.begin() + static_cast<std::ptrdiff_t>(logged), log.end()),
            (std::vector<std::string>{"GROUP alt.test", "211 2 1 2 alt.test", "STAT 2",
                                      "223 2 <c@d>", "DATE", "111 20240101000000"}));
  EXPECT_EQ(server_.Lines(0).back(), "DATE");
}

TEST_F(OrvaneSockTest, QuitWithRepliesOwedDoesNotWaitForThem) {
  Greeted().Expect("ARTICLE 1").Expect("QUIT");  // the server never answers
  sock_.TimeOut = 60000;
  ASSERT_TRUE(sock_.Login());
  ASSERT_TRUE(sock_.SendAhead("ARTICLE 1", true));
  // With a 60 s TimeOut, Quit returns without reading the owed reply or QUIT's own. It clears what
  // was owed and logs the disconnect right after QUIT.
  sock_.Quit();
  EXPECT_FALSE(sock_.Connected());
  EXPECT_EQ(sock_.PendingReplies(), 0u);
  auto log = Log();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[log.size() - 2], "QUIT");
  EXPECT_EQ(log[log.size() - 1], "--- Disconnect to " + Where());
  EXPECT_TRUE(server_.WaitForLine("QUIT", 5000));
}

TEST_F(OrvaneSockTest, ReplyOwedThatBreaksOffFailsAndClosesSendCommand) {
  Greeted().Expect("ARTICLE 1").Send("220 1 <a@b>\r\nSubject: x\r\n\r\nhalf a body").Close();
  ASSERT_TRUE(sock_.Login());
  ASSERT_TRUE(sock_.SendAhead("ARTICLE 1", true));
  // SendCommand first reads the owed ARTICLE reply. The close in its middle fails it, so STAT 1 is
  // never sent or logged, and the loss is reported once.
  EXPECT_EQ(ReplyTo("STAT 1"), "");
  EXPECT_FALSE(sock_.Connected());
  EXPECT_EQ(disconnects_.load(), 1);
  EXPECT_FALSE(LogHas("STAT 1"));
  // A closed socket refuses SendAhead and owes nothing.
  EXPECT_FALSE(sock_.SendAhead("STAT 1", false));
  EXPECT_EQ(sock_.PendingReplies(), 0u);
}

TEST_F(OrvaneSockTest, UnreadBytesComeBeforeTheRest) {
  Greeted().Expect("ARTICLE 1").Send("220 1 <a@b>\r\nbody\r\n.\r\n223 2 <c@d>\r\n");
  ASSERT_TRUE(sock_.Login());
  ASSERT_TRUE(sock_.SendAhead("ARTICLE 1", true));
  std::string reply, data;
  sock_.ReadReply(reply);
  EXPECT_EQ(reply, "220 1 <a@b>\r\n");
  ASSERT_TRUE(sock_.ReadData(data));
  // ReadData calls are gathered until the STAT reply has arrived after the article's end.
  while (data.find("223") == std::string::npos) {
    std::string more;
    ASSERT_TRUE(sock_.ReadData(more));
    data += more;
  }
  // Everything after the first ".\r\n" is put back. With data "body\r\n.\r\n223 2 <c@d>\r\n", find
  // gives 6, end is 9, and the part put back is the STAT reply.
  const std::size_t end = data.find(".\r\n") + 3;
  sock_.Unread(std::string_view(data).substr(end));
  std::string line;
  // ReadLine returns the bytes put back before anything new.
  ASSERT_TRUE(sock_.ReadLine(line));
  EXPECT_EQ(line, "223 2 <c@d>\r\n");
}
