/*
 * Tests Pop3Client against ScriptedPop3Server, a LineConnection that queues its replies to each
 * command as the command is written. The client's later ReadLine calls therefore see those replies
 * in order. The fixture's Poll passes a trace callback, the account, the UIDLs already seen, and a
 * store callback that can refuse one message number. The tests then compare the exact command
 * sequence, the stored messages and the outcome counts.
 */
#include "standin/pop3_client.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>

namespace standin {
namespace {

// A POP3 server in memory: answers each command line the client writes the
// way a mailbox server does, and records the dialogue.
class ScriptedPop3Server : public LineConnection {
 public:
  struct Mail {
    std::string uidl;
    std::string text;  // lines ending in CR LF
  };

  explicit ScriptedPop3Server(std::vector<Mail> mails) : mails_(std::move(mails)) {
    // The greeting is queued first, so the client's first read gets it before any command is sent.
    replies_.push_back("+OK ready");
  }

  Status WriteLine(std::string_view line) override {
    if (closed_) return Status::Error("closed");
    commands_.emplace_back(line);
    const std::string word = std::string(line.substr(0, line.find(' ')));
    // An argument starts at column 5, as in RETR 2. A shorter line gives 0, which the RETR branch
    // rejects.
    const int n = line.size() > 5 ? std::atoi(std::string(line.substr(5)).c_str()) : 0;
    // Closing here makes every later read fail, as if the server hung up after receiving the
    // password.
    if (word == "PASS" && hangUpOnPass_) {
      closed_ = true;
    } else if (word == "LIST") {
      replies_.push_back("+OK");
      for (size_t i = 0; i < mails_.size(); ++i) {
        replies_.push_back(std::to_string(i + 1) + " " + std::to_string(mails_[i].text.size()));
      }
      replies_.push_back(".");
    } else if (word == "UIDL") {
      replies_.push_back("+OK");
      for (size_t i = 0; i < mails_.size(); ++i) {
        replies_.push_back(std::to_string(i + 1) + " " + mails_[i].uidl);
      }
      replies_.push_back(".");
    } else if (word == "RETR" && n >= 1 && n <= static_cast<int>(mails_.size())) {
      replies_.push_back("+OK");
      std::string text = mails_[n - 1].text;
      for (size_t pos = 0, eol; (eol = text.find("\r\n", pos)) != std::string::npos;
           pos = eol + 2) {
        std::string l = text.substr(pos, eol - pos);
        // A line starting with a dot is queued with one more dot, and the client must strip it.
        // Lines are queued without their CR LF.
        replies_.push_back(!l.empty() && l[0] == '.' ? "." + l : l);
      }
      replies_.push_back(".");
    } else if (word == "RETR") {
      replies_.push_back("-ERR no such message");
    } else {
      replies_.push_back("+OK");
    }
    return Status::OK();
  }

  Status ReadLine(std::string* line) override {
    // A read after close, or past the queued replies, fails. This is how waiting for a reply that
    // was never queued shows up.
    if (closed_ || replies_.empty()) return Status::Error("connection closed");
    *line = replies_.front();
    replies_.pop_front();
    return Status::OK();
  }

  void Close() override { closed_ = true; }

  std::vector<Mail> mails_;
  std::deque<std::string> replies_;
  std::vector<std::string> commands_;
  bool closed_ = false;
  bool hangUpOnPass_ = false;
};

class Pop3ClientTest : public ::testing::Test {
 protected:
  Status Poll(ScriptedPop3Server& server, const std::set<std::string>& known) {
    Pop3Client client(&server, [this](std::string_view dir, std::string_view line) {
      trace_.push_back(std::string(dir) + std::string(line));
    });
    return client.Poll(
        {"news.example", "secret"}, known,
        [this](const Pop3Message& m) {
          // Storage fails only for message number refuse_. With the default 0 nothing is refused,
          // since message numbers start at 1.
          if (m.number == refuse_) return Status::Error("disk full");
          stored_.push_back(m);
          return Status::OK();
        },
        &outcome_);
  }

  std::vector<Pop3Message> stored_;
  std::vector<std::string> trace_;
  Pop3Outcome outcome_;
  int refuse_ = 0;
};

TEST_F(Pop3ClientTest, SkipsKnownUidlsAndDeletesWhatItStored) {
  ScriptedPop3Server server({{"uid-1", "Subject: one\r\n\r\nbody\r\n"},
                             {"uid-2", "Subject: two\r\n\r\n.dot line\r\n..\r\n"},
                             {"uid-3", "Subject: three\r\n\r\nx\r\n"}});
  ASSERT_TRUE(Poll(server, {"uid-1"}).ok());

  // uid-1 is already known, so only messages 2 and 3 are retrieved, and each one is deleted right
  // after it is stored.
  EXPECT_EQ(server.commands_,
            (std::vector<std::string>{"USER news.example", "PASS secret", "STAT", "LIST", "UIDL",
                                      "RETR 2", "DELE 2", "RETR 3", "DELE 3", "QUIT"}));
  ASSERT_EQ(stored_.size(), 2u);
  EXPECT_EQ(stored_[0].uidl, "uid-2");
  // The dot-stuffed lines come back as the server stored them, with the added dot stripped.
  EXPECT_EQ(stored_[0].text, "Subject: two\r\n\r\n.dot line\r\n..\r\n");
  EXPECT_EQ(stored_[1].uidl, "uid-3");
  EXPECT_EQ(outcome_.listed, 3);
  EXPECT_EQ(outcome_.skipped, 1);
  EXPECT_EQ(outcome_.received, 2);
  EXPECT_TRUE(server.closed_);
  // The password never reaches the trace, not even in the PASS line.
  for (const std::string& line : trace_) EXPECT_EQ(line.find("secret"), std::string::npos);
}

TEST_F(Pop3ClientTest, MessageNotStoredIsNotDeleted) {
  ScriptedPop3Server server({{"a", "Subject: a\r\n\r\n"}, {"b", "Subject: b\r\n\r\n"}});
  refuse_ = 1;
  Status s = Poll(server, {});
  EXPECT_FALSE(s.ok());
  EXPECT_NE(s.message().find("disk full"), std::string::npos);
  EXPECT_TRUE(stored_.empty());
  EXPECT_EQ(server.commands_.back(), "QUIT");
  // Message 2 is not stored either, so the poll stops at the first refusal. It deletes nothing but
  // still ends with QUIT.
  for (const std::string& c : server.commands_) EXPECT_NE(c.rfind("DELE", 0), 0u) << c;
}

TEST_F(Pop3ClientTest, LoginFailureIsAnErrorAndStoresNothing) {
  ScriptedPop3Server server({ScriptedPop3Server::Mail{"a", "Subject: a\r\n\r\n"}});
  server.hangUpOnPass_ = true;
  Status s = Poll(server, {});
  EXPECT_FALSE(s.ok());
  // The error names the command after which the connection dropped.
  EXPECT_NE(s.message().find("PASS"), std::string::npos) << s.message();
  EXPECT_TRUE(stored_.empty());
}

TEST_F(Pop3ClientTest, ErrReplyStopsThePoll) {
  ScriptedPop3Server server({ScriptedPop3Server::Mail{"a", "Subject: a\r\n\r\n"}});
  server.replies_.front() = "-ERR busy";  // the greeting
  Status s = Poll(server, {});
  EXPECT_FALSE(s.ok());
  EXPECT_NE(s.message().find("-ERR busy"), std::string::npos);
  // After an -ERR greeting the client sends nothing, or only QUIT.
  EXPECT_TRUE(server.commands_.empty() || server.commands_ == std::vector<std::string>{"QUIT"});
}

TEST_F(Pop3ClientTest, EmptyMailboxNeedsNoUidl) {
  ScriptedPop3Server server({});
  ASSERT_TRUE(Poll(server, {}).ok());
  // LIST returns no messages, so the client never asks for UIDLs.
  EXPECT_EQ(server.commands_,
            (std::vector<std::string>{"USER news.example", "PASS secret", "STAT", "LIST", "QUIT"}));
}

}  // namespace
}  // namespace standin
