#include "plugin/gateway/body_download_session.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/atom.h"
#include "platform/files.h"
#include "platform/message_queue.h"
#include "platform/thread.h"
#include "plugin/nntp/server_security.h"
#include "plugin/strings/orvanestrings.h"
#include "plugin/strings/text_util.h"
#include "plugin/strings/unique_message.h"

namespace orvane::gateway {

using strings::EqualsNoCase;
using strings::JoinCrLf;
using strings::SplitLines;
using strings::Trim;

namespace {

constexpr plat::LParam kProgress = unique_message::kStatusText;
constexpr plat::LParam kCompletion = unique_message::kFinishedRequest;
constexpr std::size_t kMaxAtomText = 255;

// Holds back "Receiving " texts that come faster than the interval, so that a
// large article sends a few atoms a second; Flush posts the last one held.
class TProgressThrottle {
 public:
  using Clock = std::chrono::steady_clock;
  TProgressThrottle(std::function<void(const std::string&)> post, Clock::duration interval)
      : post_(std::move(post)), interval_(interval) {}

  void Notice(std::string text) {
    const Clock::time_point now = Clock::now();
    if (last_ && now - *last_ < interval_) {
      held_ = std::move(text);
      return;
    }
    held_.reset();
    last_ = now;
    post_(text);
  }

  void Flush() {
    if (!held_) return;
    last_ = Clock::now();
    post_(*held_);
    held_.reset();
  }

 private:
  std::function<void(const std::string&)> post_;
  Clock::duration interval_;
  std::optional<Clock::time_point> last_;
  std::optional<std::string> held_;
};

}  // namespace

TBodyDownloadSession::TBodyDownloadSession(TBodyDownloadConfig config)
    : config_(std::move(config)),
      uniqueMessage_(plat::RegisterWindowMessage(unique_message::kName)) {
  sock_.TimeOut = config_.timeoutMs;
  sock_.OnLogOutput = [this](const std::string& line) { Log(line); };
}

void TBodyDownloadSession::RunRequest(std::string_view text) {
  const TBodyRequest request = ParseBodyRequest(text);
  if (request.replyWindow == 0) return;
  if (request.kind != '1' && request.kind != '2') return;
  // A missing file needs no connection.
  if (request.kind == '2' && !plat::FileExists(request.payload)) return;
  running_ = true;
  struct TRunning {
    std::atomic<bool>& flag;
    ~TRunning() { flag = false; }
  } running{running_};
  const bool completed = plat::RunGuarded(
      [&] {
        if (!Open(request.host, request.port)) {
          Post(request.replyWindow, "err", kCompletion);
          return;
        }
        if (request.kind == '1') {
          CheckGroup(request.replyWindow, request.payload);
        } else {
          DownloadBody(request.replyWindow, request.payload);
        }
      },
      [this](const std::string& what) { Log("!!! " + what); });
  // After an error (out of memory, most likely) no completion reaches the
  // requester, who would otherwise remove the message file: it goes here (the
  // stored message itself is the host's and stays as it was). The
  // connection's state is unknown.
  if (!completed) {
    sock_.Disconnect();
    if (request.kind == '2') {
      std::error_code error;
      std::filesystem::remove(request.payload, error);
    }
  }
}

void TBodyDownloadSession::Cancel() {
  if (!running_) return;
  spoiled_ = true;
  sock_.Cancel();
}

void TBodyDownloadSession::Shutdown() {
  spoiled_ = true;
  sock_.Cancel();
}

void TBodyDownloadSession::Quit() {
  // A cancelled request leaves the connection in an unknown state, and its
  // server may not answer at all: it is closed without waiting for a reply.
  if (!spoiled_) sock_.Quit();
  if (sock_.Connected()) sock_.Disconnect();
}

bool TBodyDownloadSession::Open(const std::string& host, int port) {
  reused_ = sock_.Connected() && !spoiled_ && EqualsNoCase(sock_.Host, host) && sock_.Port == port;
  if (reused_) return true;
  if (sock_.Connected()) Quit();
  spoiled_ = false;
  sock_.Host = host;
  sock_.Port = port;
  return Login();
}

bool TBodyDownloadSession::Login() {
  std::string user;
  std::string password;
  if (config_.credentials) {
    config_.credentials(sock_.Host + ":" + std::to_string(sock_.Port), user, password);
  }
  sock_.UserName = user;
  sock_.Password = password;
  ApplyServerSecurity(sock_);
  return sock_.Login();
}

std::string TBodyDownloadSession::Command(const std::string& command) {
  std::string reply = sock_.SendCommand(command);
  if (reply.empty() && reused_ && !spoiled_) {
    // The server may have closed the idle connection: one fresh login.
    reused_ = false;
    sock_.Disconnect();
    if (Login()) reply = sock_.SendCommand(command);
  }
  return reply;
}

void TBodyDownloadSession::CheckGroup(plat::WindowHandle replyWindow, const std::string& group) {
  const std::string reply = Command("GROUP " + group);
  Post(replyWindow, group + "\t" + std::string(Trim(reply)), kCompletion);
}

void TBodyDownloadSession::DownloadBody(plat::WindowHandle replyWindow, const std::string& path) {
  std::string content;
  if (const plat::TStatus read = plat::ReadWholeFile(path, content); !read.ok()) {
    if (!read.IsNotFound()) Log("!!! Cannot read " + path);
    return;
  }
  std::vector<std::string> lines = SplitLines(content);
  content.clear();
  const TStoredMessage stored = ReadStoredMessage(lines);

  const std::string reply = Command("ARTICLE " + stored.messageId);
  if (!reply.empty() && reply.front() != '2') {
    lines.push_back(LoadStr(kMsgArticleCancelled));
    lines.push_back("NNTP Result: " + std::string(Trim(reply)));
    if (WriteMessage(path, lines)) Post(replyWindow, path, kCompletion);
    return;
  }
  std::string data;
  // No reply at all is a lost connection, not a refusal: the article may
  // well exist, so it is not marked as cancelled.
  if (reply.empty() || !Receive(stored, data)) {
    Post(config_.mainWindow, "Failed to Receive " + stored.messageId, kProgress);
    // The rest of the article may still be on its way: the connection cannot
    // serve another command.
    if (sock_.Connected()) sock_.Disconnect();
    lines.push_back("!");
    if (WriteMessage(path, lines)) Post(replyWindow, path, kCompletion);
    return;
  }
  const std::string firstLine = lines.empty() ? std::string() : lines.front();
  lines = BuildDownloadedMessage(firstLine, ArticleLines(data), stored);
  data = std::string();
  if (!WriteMessage(path, lines)) {
    Post(config_.mainWindow, "Failed to Receive " + stored.messageId, kProgress);
    return;
  }
  Post(config_.mainWindow, "Receive Successful " + stored.messageId, kProgress);
  Post(replyWindow, path, kCompletion);
}

bool TBodyDownloadSession::Receive(const TStoredMessage& stored, std::string& data) {
  TProgressThrottle progress(
      [this](const std::string& text) { Post(config_.mainWindow, text, kProgress); },
      config_.progressInterval);
  const std::string prefix = "Receiving " + stored.messageId + " ";
  const std::string total = "/" + std::to_string(stored.bytes);
  std::string tail = "\r\n";  // the data begins at a line start
  std::string chunk;
  for (;;) {
    if (!sock_.ReadData(chunk)) {
      progress.Flush();
      return false;
    }
    if (chunk.size() > config_.maxArticleBytes - data.size()) {
      progress.Flush();
      Log("!!! Article larger than " + std::to_string(config_.maxArticleBytes) +
          " bytes: " + stored.messageId);
      return false;
    }
    data += chunk;
    const bool ends = ArticleDataEnds(tail, chunk);
    progress.Notice(prefix + std::to_string(data.size()) + total);
    if (ends) {
      progress.Flush();
      return true;
    }
  }
}

bool TBodyDownloadSession::WriteMessage(const std::string& path,
                                        const std::vector<std::string>& lines) {
  const plat::TStatus written = plat::WriteWholeFileSafely(path, JoinCrLf(lines));
  if (!written.ok()) Log("!!! Cannot write " + path + ": " + written.message());
  return written.ok();
}

void TBodyDownloadSession::Log(const std::string& line) {
  if (config_.log) config_.log(line);
}

void TBodyDownloadSession::Post(plat::WindowHandle window, std::string_view text,
                                plat::LParam lParam) {
  const plat::Atom atom = plat::GlobalAddAtom(text.substr(0, kMaxAtomText));
  if (atom == 0) return;
  if (!plat::PostMessage(window, uniqueMessage_, atom, lParam)) {
    plat::GlobalDeleteAtom(atom);  // nobody will receive it
  }
}

}  // namespace orvane::gateway
