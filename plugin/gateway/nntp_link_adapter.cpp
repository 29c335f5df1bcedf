/*
 * Wraps a TOrvaneSock in a PopNntpSession, passing most calls straight to the socket while
 * tracking the server's selected group itself. Each call that takes a reply line (SendCommand,
 * ReadReply, TakeReply, SkipReply) hands the command and that line to Note, so a positive GROUP
 * reply is seen however it was read. Login clears that group, and Cancel makes a later Quit drop
 * the connection rather than say QUIT.
 */
#include "plugin/gateway/nntp_link_adapter.h"

#include <atomic>

#include "plugin/nntp/orvanesock.h"

namespace orvane::gateway {

namespace {

// PopNntpSession over a TOrvaneSock owned by the session.
class OrvaneSockSession : public PopNntpSession {
 public:
  OrvaneSockSession(int timeout_ms, std::function<void(const std::string&)> log,
                    std::function<void()> disconnected) {
    sock_.TimeOut = timeout_ms;
    sock_.OnLogOutput = std::move(log);
    sock_.OnDisconnected = std::move(disconnected);
  }

  bool Connected() const override { return sock_.Connected(); }
  void SendCommand(const std::string& command, std::string& reply) override {
    // The replies still owed are skipped here, so that a GROUP among them
    // is seen.
    while (sock_.PendingReplies() > 0) {
      // A reply that does not come ends the loop, so a broken stream cannot keep it turning; the
      // command is still sent.
      if (!SkipReply()) break;
    }
    sock_.SendCommand(command, reply);
    Note(command, reply);
  }
  bool ReadLine(std::string& line) override { return sock_.ReadLine(line); }
  bool LineReady() const override {
    // Only a whole line counts: buffered bytes without an LF would still make ReadLine wait for
    // the server.
    return sock_.Connected() && sock_.ReceiveBuffer.find('\n') != std::string::npos;
  }
  bool ReadData(std::string& data) override { return sock_.ReadData(data); }
  bool SendAhead(const std::string& command, bool block) override {
    return sock_.SendAhead(command, block);
  }
  std::size_t PendingReplies() const override { return sock_.PendingReplies(); }
  std::string NextPending() const override { return sock_.NextPending(); }
  bool IsPending(const std::string& command) const override { return sock_.IsPending(command); }
  void ReadReply(std::string& reply) override {
    // The command is taken before the read, because reading the reply removes it from the pending
    // list and NextPending would then name the next one.
    const std::string command = sock_.NextPending();
    sock_.ReadReply(reply);
    Note(command, reply);
  }
  void TakeReply(std::string& reply) override {
    const std::string command = sock_.NextPending();
    sock_.TakeReply(reply);
    Note(command, reply);
  }
  void LogExchange(const std::string& command, const std::string& reply) override {
    sock_.LogExchange(command, reply);
  }
  bool SkipReply() override {
    const std::string command = sock_.NextPending();
    // The skipped reply's status line comes back in `status`, which is all Note needs to see a
    // GROUP succeed.
    std::string status;
    const bool skipped = sock_.SkipReply(&status);
    Note(command, status);
    return skipped;
  }
  void Unread(std::string_view bytes) override { sock_.Unread(bytes); }
  std::string SelectedGroup() const override { return selected_; }
  std::string OverviewCommand() const override { return sock_.OverviewCommand(); }
  bool UseOverInstead() override { return sock_.UseOverInstead(); }
  // A cancel means that the gateway or the POP3 connection is going away:
  // the session then closes without waiting for the server's goodbye.
  void Quit() override {
    if (cancelled_) {
      sock_.Disconnect();
    } else {
      sock_.Quit();
    }
  }
  std::string Host() const override { return sock_.Host; }
  int Port() const override { return sock_.Port; }

  void SetAccount(const std::string& user, const std::string& host, int port) override {
    sock_.UserName = user;
    sock_.Host = host;
    sock_.Port = port;
  }
  void SetPassword(const std::string& password) override { sock_.Password = password; }
  const std::string& UserName() const override { return sock_.UserName; }
  const std::string& Password() const override { return sock_.Password; }
  void SetSecurity(const std::string& security, const std::string& trusted) override {
    sock_.Security = ParseNntpSecurity(security);
    sock_.TrustedCertificate = trusted;
  }
  std::string TlsFailure() const override { return sock_.TlsFailure(); }
  bool Login() override {
    // A new login starts with no group selected on the server, so the tracked group is forgotten
    // until a GROUP succeeds again.
    selected_.clear();
    return sock_.Login();
  }
  void Cancel() override {
    // The flag is set before the socket is cancelled, so any Quit after this disconnects at once;
    // being atomic, it can be set from another thread than Quit's.
    cancelled_ = true;
    sock_.Cancel();
  }

 private:
  // Follows the server's selected group through the replies to GROUP.
  void Note(const std::string& command, const std::string& reply) {
    constexpr std::string_view kGroup = "GROUP ";
    // Example: "GROUP alt.test" answered "211 ..." sets selected_ to "alt.test"; a "411" reply, or
    // an empty one when none came, leaves it as it was.
    if (command.starts_with(kGroup) && !reply.empty() && reply[0] == '2') {
      selected_ = command.substr(kGroup.size());
    }
  }

  TOrvaneSock sock_;
  std::atomic<bool> cancelled_{false};
  std::string selected_;  // the server's selected group (SelectedGroup)
};

}  // namespace

std::unique_ptr<PopNntpSession> MakeOrvaneSockSession(int timeout_ms,
                                                      std::function<void(const std::string&)> log,
                                                      std::function<void()> disconnected) {
  // The caller owns the session and, through it, the socket.
  return std::make_unique<OrvaneSockSession>(timeout_ms, std::move(log), std::move(disconnected));
}

}  // namespace orvane::gateway
