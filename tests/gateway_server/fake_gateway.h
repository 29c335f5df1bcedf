// Test doubles for the POP3 dialogue: a scripted NNTP session, an in-memory
// POP3 transport and a gateway host that keeps state files in a temp folder.
#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "plugin/gateway/pop_server_client.h"

namespace orvane::gateway::testing {

// What the scripted server does with one command.
struct ScriptedReply {
  std::string reply;               // first reply line without CR LF; "" = no reply
  std::vector<std::string> lines;  // following lines (without CR LF); "." ends a block
  bool drop_after = false;         // the connection closes once `lines` are read
};

// One script is shared by the test and every FakeNntpSession made from it. Replies are looked up
// by the exact command text, and the test inspects commands afterwards.
struct NntpScript {
  bool login_ok = true;
  std::map<std::string, ScriptedReply> replies;  // by exact command
  std::vector<std::string> commands;             // every command sent, in order
  // Called before each line is read, with the session's host (to hold a read up).
  std::function<void(const std::string& host)> before_read;
  std::mutex mutex;  // guards commands across sessions
};

// Plays back an NntpScript in memory. SendCommand queues the scripted follow-up lines, and
// ReadLine and ReadData drain them. Running out of queued lines counts as a hang-up.
class FakeNntpSession : public PopNntpSession {
 public:
  FakeNntpSession(std::shared_ptr<NntpScript> script, std::function<void()> disconnected)
      : script_(std::move(script)), disconnected_(std::move(disconnected)) {}
  ~FakeNntpSession() override { Drop(); }

  bool Connected() const override { return connected_; }
  void SendCommand(const std::string& command, std::string& reply) override {
    reply.clear();
    // A dropped session records nothing and answers with an empty reply.
    if (!connected_) return;
    {
      std::lock_guard<std::mutex> lock(script_->mutex);
      script_->commands.push_back(command);
    }
    auto it = script_->replies.find(command);
    // An unknown command, or a scripted entry with an empty reply, leaves reply empty and queues
    // nothing.
    if (it == script_->replies.end() || it->second.reply.empty()) return;
    reply = it->second.reply + "\r\n";
    for (const auto& line : it->second.lines) pending_.push_back(line + "\r\n");
    // drop_after only takes effect once the queued lines have been read.
    drop_when_empty_ = it->second.drop_after;
  }
  bool ReadLine(std::string& line) override {
    line.clear();
    if (!connected_) return false;
    // The hook runs before the empty check, so a test can hold up or delay every read, including
    // the one that ends in a hang-up.
    if (script_->before_read) script_->before_read(host_);
    if (pending_.empty()) {  // silence until the time-out, or the server hung up
      Drop();
      return false;
    }
    line = pending_.front();
    pending_.pop_front();
    // Reading the last line of a drop_after reply does not close the session yet; the close is
    // deferred to the next ReadData.
    if (pending_.empty() && drop_when_empty_) drop_next_ = true;
    return true;
  }
  bool ReadData(std::string& data) override {
    data.clear();
    if (drop_next_) {
      Drop();
      return false;
    }
    if (!ReadLine(data)) return false;
    while (!pending_.empty()) data += pending_.front(), pending_.pop_front();
    return true;
  }
  void Quit() override {
    // QUIT is recorded only while connected.
    if (connected_) {
      std::lock_guard<std::mutex> lock(script_->mutex);
      script_->commands.push_back("QUIT");
    }
    Drop();
  }
  std::string Host() const override { return host_; }
  int Port() const override { return port_; }
  void SetAccount(const std::string& user, const std::string& host, int port) override {
    user_ = user, host_ = host, port_ = port;
  }
  void SetPassword(const std::string& password) override { password_ = password; }
  const std::string& UserName() const override { return user_; }
  const std::string& Password() const override { return password_; }
  bool Login() override {
    // The login result comes from the script. A failed login leaves the session disconnected, so
    // later commands are ignored.
    connected_ = script_->login_ok;
    return connected_;
  }
  void Cancel() override {}

 private:
  // The early return makes the callback fire once per connection, even when the destructor calls
  // Drop again.
  void Drop() {
    if (!connected_) return;
    connected_ = false;
    if (disconnected_) disconnected_();
  }
  std::shared_ptr<NntpScript> script_;
  std::function<void()> disconnected_;
  std::deque<std::string> pending_;
  bool drop_when_empty_ = false, drop_next_ = false, connected_ = false;
  std::string user_, host_, password_;
  int port_ = 119;
};

// Collects what the client sends.
class FakeTransport : public PopTransport {
 public:
  // Starts connected. Send appends to sent_ until Close or HangUp, after which it fails and Pump
  // reports false.
  bool Connected() const override { return connected_; }
  bool Send(std::string_view bytes) override {
    if (!connected_) return false;
    sent_ += bytes;
    return true;
  }
  bool Pump() override { return connected_; }
  void Close() override { connected_ = false; }
  // Everything sent since the last call.
  std::string Take() { return std::exchange(sent_, {}); }
  void HangUp() { connected_ = false; }

 private:
  std::string sent_;
  bool connected_ = true;
};

// Records log, progress and credential lines under one mutex. It also tracks which NNTP host each
// client object holds, so NntpHostInUseByOther can report another client on the same host.
class FakeHost : public PopGatewayHost {
 public:
  explicit FakeHost(std::filesystem::path folder) : folder_(std::move(folder)) {}
  void Log(const std::string& line) override {
    std::lock_guard<std::mutex> lock(mutex_);
    log.push_back(line);
  }
  void Progress(const std::string& text) override {
    std::lock_guard<std::mutex> lock(mutex_);
    progress.push_back(text);
  }
  TNewsSettings Settings() const override { return settings; }
  bool Online() const override { return online; }
  void SetNntpHost(const void* client, const std::string& host) override {
    std::lock_guard<std::mutex> lock(mutex_);
    // An empty host releases the client's entry.
    if (host.empty())
      hosts_.erase(client);
    else
      hosts_[client] = host;
  }
  bool NntpHostInUseByOther(const void* client, const std::string& host) const override {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& [other, name] : hosts_) {
      if (other != client && name == host) return true;
    }
    return false;
  }
  void SaveCredentials(const std::string& key, const std::string& user,
                       const std::string& password) override {
    std::lock_guard<std::mutex> lock(mutex_);
    credentials.push_back(key + "|" + user + "|" + password);
  }
  std::string StateFilePath(const std::string& key) const override {
    std::string name = key;
    std::erase(name, ':');
    return (folder_ / ("Orvane_" + name + ".ini")).string();
  }
  std::string GroupFilePath(const std::string& host, int port) const override {
    // Host and port are joined without a separator: host "news" and port 119 give "news119.group".
    return (folder_ / (host + std::to_string(port) + ".group")).string();
  }
  std::string CurrentHostFolder() override { return ""; }
  std::optional<NewsFolder> ReadNewsFolder(const std::string&) override { return std::nullopt; }
  plat::WindowHandle MessageOwner() const override { return 0; }

  // Public fields for tests to set and read; settings and online are read without the mutex.
  TNewsSettings settings;
  bool online = true;
  std::vector<std::string> log, progress, credentials;

 private:
  mutable std::mutex mutex_;
  std::filesystem::path folder_;
  std::map<const void*, std::string> hosts_;
};

}  // namespace orvane::gateway::testing
