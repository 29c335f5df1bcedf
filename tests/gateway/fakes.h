// Scripted stand-ins for the NNTP session and the state section.
#pragma once

#include <algorithm>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "plugin/gateway/nntp_link.h"
#include "plugin/gateway/state_section.h"

namespace orvane::gateway::testing {

// Answers commands from a script. Lines and chunks of a multi-line answer are
// handed out by ReadLine/ReadData; once they are used up, reads fail as on a
// time-out.
class FakeNntp : public NntpLink {
 public:
  struct Answer {
    std::string reply;                // first reply line, with CR LF; "" = none
    std::vector<std::string> lines;   // for ReadLine
    std::vector<std::string> chunks;  // for ReadData
  };

  std::map<std::string, Answer> script;
  std::vector<std::string> sent;
  std::deque<std::string> lines;
  std::deque<std::string> chunks;
  int data_reads = 0;
  bool connected = true;
  bool quit = false;
  std::string host = "news.example";
  int port = 119;

  bool Connected() const override { return connected; }
  void SendCommand(const std::string& command, std::string& reply) override {
    reply.clear();
    if (!connected) return;
    sent.push_back(command);
    auto it = script.find(command);
    if (it == script.end()) return;
    reply = it->second.reply;
    lines.assign(it->second.lines.begin(), it->second.lines.end());
    chunks.assign(it->second.chunks.begin(), it->second.chunks.end());
  }
  bool ReadLine(std::string& line) override {
    line.clear();
    if (!connected || lines.empty()) return false;
    line = lines.front();
    lines.pop_front();
    return true;
  }
  bool ReadData(std::string& data) override {
    data.clear();
    ++data_reads;
    if (!connected || chunks.empty()) return false;
    data = chunks.front();
    chunks.pop_front();
    return true;
  }
  void Quit() override {
    quit = true;
    connected = false;
  }
  std::string Host() const override { return host; }
  int Port() const override { return port; }

  bool Sent(const std::string& command) const {
    return std::find(sent.begin(), sent.end(), command) != sent.end();
  }
};

// A state section in memory, keys in insertion order.
class FakeState : public StateSection {
 public:
  bool open = true;
  std::vector<std::pair<std::string, std::string>> keys;

  bool IsOpen() const override { return open; }
  std::vector<std::string> KeyNames() const override {
    std::vector<std::string> names;
    for (const auto& kv : keys) names.push_back(kv.first);
    return names;
  }
  std::string ReadString(const std::string& key, const std::string& fallback) const override {
    for (const auto& kv : keys) {
      if (kv.first == key) return kv.second;
    }
    return fallback;
  }
  void WriteString(const std::string& key, const std::string& value) override {
    for (auto& kv : keys) {
      if (kv.first == key) {
        kv.second = value;
        return;
      }
    }
    keys.emplace_back(key, value);
  }
  void DeleteKey(const std::string& key) override {
    std::erase_if(keys, [&](const auto& kv) { return kv.first == key; });
  }
  bool Has(const std::string& key) const {
    return std::any_of(keys.begin(), keys.end(), [&](const auto& kv) { return kv.first == key; });
  }
};

}  // namespace orvane::gateway::testing
