// TOrvaneSock against the real INN server of scripts/inn/start-inn.sh.
//
// The port comes from ORVANE_INN_PORT; without it the tests are skipped (the
// project's test command starts INN and sets it). The fixture articles and
// groups are those that start-inn.sh posts (scripts/inn/README.md).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "plugin/nntp/orvanesock.h"

namespace {

// Each test gets a socket aimed at the local news server, with a 10 s time-out and every logged
// line collected in log_.
class InnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* port = std::getenv("ORVANE_INN_PORT");
    // GTEST_SKIP returns from SetUp, so without a port neither the rest of the setup nor the test
    // body runs.
    if (port == nullptr || *port == '\0') GTEST_SKIP() << "ORVANE_INN_PORT is not set";
    sock_.Host = "127.0.0.1";
    sock_.Port = std::atoi(port);
    sock_.TimeOut = 10000;
    sock_.OnLogOutput = [this](const std::string& line) { log_.push_back(line); };
  }
  void TearDown() override { sock_.Quit(); }

  // Reads lines up to the "." line; the lines without it.
  std::vector<std::string> ReadBlock() {
    std::vector<std::string> lines;
    std::string line;
    while (sock_.ReadLine(line)) {
      std::string text = line;
      while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
      if (text == ".") return lines;
      lines.push_back(text);
    }
    ADD_FAILURE() << "block did not end";
    return lines;
  }

  TOrvaneSock sock_;
  std::vector<std::string> log_;
};

}  // namespace

TEST_F(InnTest, GroupOverviewAndArticle) {
  ASSERT_TRUE(sock_.Login());
  ASSERT_GE(log_.size(), 2u);
  // log_[0] is the connect line, so log_[1] is the greeting, which must start with 200.
  EXPECT_EQ(log_[1].substr(0, 3), "200");

  std::string reply = sock_.SendCommand("GROUP orvane.test.a");
  ASSERT_EQ(reply.substr(0, 4), "211 ") << reply;
  EXPECT_NE(reply.find("orvane.test.a"), std::string::npos);

  reply = sock_.SendCommand("XOVER 1-5");
  ASSERT_EQ(reply[0], '2') << reply;
  // Overview fields are tab-separated, so values are matched with tabs around them. a3's
  // References hold a1, and the fifth line's Xref names the other group.
  std::vector<std::string> overview = ReadBlock();
  ASSERT_EQ(overview.size(), 5u);
  EXPECT_NE(overview[0].find("\tFirst article in A\t"), std::string::npos) << overview[0];
  EXPECT_NE(overview[0].find("\t<a1@orvane.test>\t"), std::string::npos) << overview[0];
  EXPECT_NE(overview[2].find("\t<a1@orvane.test>\t"), std::string::npos) << "References of a3";
  EXPECT_NE(overview[4].find("orvane.test.b:"), std::string::npos) << "Xref of the cross-post";

  // An article streamed with ReadData up to CR LF "." CR LF, still dot-stuffed.
  reply = sock_.SendCommand("ARTICLE <a2@orvane.test>");
  ASSERT_EQ(reply.substr(0, 4), "220 ") << reply;
  std::string text, chunk;
  // ReadData returns whatever has arrived, so chunks are gathered until the terminator appears.
  // Dot-stuffed lines still carry their extra dot.
  while (text.find("\r\n.\r\n") == std::string::npos) {
    ASSERT_TRUE(sock_.ReadData(chunk)) << text;
    text += chunk;
  }
  EXPECT_NE(text.find("Message-ID: <a2@orvane.test>\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\r\n..single dot\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\r\n...two dots\r\n"), std::string::npos) << text;
  // The terminator is the last 5 bytes: size minus its position is 5 only when nothing follows it.
  EXPECT_EQ(text.size() - text.find("\r\n.\r\n"), 5u) << "nothing after the end";

  // A large article in many chunks.
  reply = sock_.SendCommand("BODY <big-large@orvane.test>");
  ASSERT_EQ(reply.substr(0, 4), "222 ") << reply;
  text.clear();
  while (text.find("\r\n.\r\n") == std::string::npos) {
    ASSERT_TRUE(sock_.ReadData(chunk));
    text += chunk;
  }
  EXPECT_NE(text.find("Line 3000 of the large"), std::string::npos);

  reply = sock_.SendCommand("GROUP orvane.test.nonexistent");
  EXPECT_EQ(reply.substr(0, 3), "411") << reply;
  sock_.Quit();
  EXPECT_FALSE(sock_.Connected());
  EXPECT_EQ(log_.back().substr(0, 18), "--- Disconnect to ");
}

TEST_F(InnTest, AuthinfoLogin) {
  sock_.UserName = "orvane";
  sock_.Password = "orvane-secret";
  ASSERT_TRUE(sock_.Login());
  // The password is sent, yet no logged line contains it.
  for (const auto& line : log_) EXPECT_EQ(line.find("orvane-secret"), std::string::npos);
  std::string reply = sock_.SendCommand("GROUP orvane.test.b");
  EXPECT_EQ(reply.substr(0, 4), "211 ") << reply;
}

TEST_F(InnTest, WrongPasswordFails) {
  sock_.UserName = "orvane";
  sock_.Password = "not-the-password";
  // A rejected password fails Login and leaves the socket disconnected.
  EXPECT_FALSE(sock_.Login());
  EXPECT_FALSE(sock_.Connected());
}
