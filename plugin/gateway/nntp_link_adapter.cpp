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
    sock_.SendCommand(command, reply);
  }
  bool ReadLine(std::string& line) override { return sock_.ReadLine(line); }
  bool LineReady() const override {
    return sock_.Connected() && sock_.ReceiveBuffer.find('\n') != std::string::npos;
  }
  bool ReadData(std::string& data) override { return sock_.ReadData(data); }
  bool SendAhead(const std::string& command, bool block) override {
    return sock_.SendAhead(command, block);
  }
  std::size_t PendingReplies() const override { return sock_.PendingReplies(); }
  std::string NextPending() const override { return sock_.NextPending(); }
  bool IsPending(const std::string& command) const override { return sock_.IsPending(command); }
  void ReadReply(std::string& reply) override { sock_.ReadReply(reply); }
  bool SkipReply() override { return sock_.SkipReply(); }
  void Unread(std::string_view bytes) override { sock_.Unread(bytes); }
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
  bool Login() override { return sock_.Login(); }
  void Cancel() override {
    cancelled_ = true;
    sock_.Cancel();
  }

 private:
  TOrvaneSock sock_;
  std::atomic<bool> cancelled_{false};
};

}  // namespace

std::unique_ptr<PopNntpSession> MakeOrvaneSockSession(int timeout_ms,
                                                      std::function<void(const std::string&)> log,
                                                      std::function<void()> disconnected) {
  return std::make_unique<OrvaneSockSession>(timeout_ms, std::move(log), std::move(disconnected));
}

}  // namespace orvane::gateway
