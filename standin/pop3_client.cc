/*
 * Speaks POP3 over a LineConnection. Single-line replies must start with "+OK"; multi-line replies
 * are collected up to a lone "." with dot-stuffing removed. Poll lists the messages, maps their
 * numbers to UIDLs, and retrieves and stores each unknown one. It deletes a message only after its
 * store succeeded, and then sends QUIT.
 */
#include "standin/pop3_client.h"

#include <charconv>
#include <map>
#include <vector>

#include "standin/text_util.h"

namespace standin {

namespace {

// A message larger than this is refused rather than held in memory.
constexpr size_t kMaxMessageBytes = 64u << 20;

// rfind starting at position 0 can match only at the start, so this is a prefix test.
bool IsOk(std::string_view reply) { return reply.rfind("+OK", 0) == 0; }

// "N REST" -> N and REST; false when the line does not start with a number.
bool SplitNumbered(std::string_view line, int* number, std::string* rest) {
  std::string trimmed = Trim(line);
  auto [end, ec] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), *number);
  // Zero and negative numbers are rejected: "3 1200" gives 3 and "1200", but "0 1200" and "x 1"
  // give false.
  if (ec != std::errc() || *number <= 0) return false;
  *rest = Trim(std::string_view(end, trimmed.data() + trimmed.size() - end));
  return true;
}

}  // namespace

Pop3Client::Pop3Client(LineConnection* connection, TraceFn trace)
    : connection_(connection), trace_(std::move(trace)) {}

Status Pop3Client::ReadReply(std::string_view command, std::string* reply) {
  Status s = connection_->ReadLine(reply);
  if (!s.ok()) return Status::Error("no reply to " + std::string(command) + ": " + s.message());
  if (trace_) trace_("<", *reply);
  if (!IsOk(*reply)) return Status::Error(std::string(command) + " refused: " + *reply);
  return Status::OK();
}

Status Pop3Client::Command(std::string_view line, std::string* reply) {
  std::string_view word = line.substr(0, line.find(' '));
  // Only the command word is checked, so the password never reaches the trace.
  if (trace_) trace_(">", word == "PASS" ? std::string_view("PASS ****") : line);
  Status s = connection_->WriteLine(line);
  if (!s.ok()) return Status::Error("cannot send " + std::string(word) + ": " + s.message());
  return ReadReply(word, reply);
}

Status Pop3Client::ReadMultiLine(std::vector<std::string>* lines) {
  lines->clear();
  size_t bytes = 0;
  for (;;) {
    std::string line;
    Status s = connection_->ReadLine(&line);
    if (!s.ok()) return Status::Error("connection lost in a multi-line reply: " + s.message());
    if (line == ".") return Status::OK();
    // A line starting with "." had a dot added by the server: "..end" becomes ".end".
    if (!line.empty() && line[0] == '.') line.erase(0, 1);
    // Two bytes per line count for the CR LF, so the cap matches the message text as stored.
    bytes += line.size() + 2;
    if (bytes > kMaxMessageBytes) return Status::Error("multi-line reply too large");
    lines->push_back(std::move(line));
  }
}

Status Pop3Client::Poll(const Pop3Login& login, const std::set<std::string>& knownUidls,
                        const StoreFn& store, Pop3Outcome* outcome) {
  *outcome = Pop3Outcome();
  std::string reply;
  Status s = ReadReply("greeting", &reply);
  if (s.ok()) s = Command("USER " + login.user, &reply);
  if (s.ok()) s = Command("PASS " + login.password, &reply);
  // The STAT reply is only checked for "+OK"; the message numbers come from LIST.
  if (s.ok()) s = Command("STAT", &reply);

  std::vector<int> numbers;
  std::map<int, std::string> uidls;
  std::vector<std::string> lines;
  if (s.ok()) s = Command("LIST", &reply);
  if (s.ok()) s = ReadMultiLine(&lines);
  if (s.ok()) {
    for (const std::string& line : lines) {
      int number = 0;
      std::string rest;
      if (!SplitNumbered(line, &number, &rest)) {
        s = Status::Error("bad LIST line: " + line);
        break;
      }
      numbers.push_back(number);
    }
    outcome->listed = static_cast<int>(numbers.size());
  }
  // UIDL is sent only when LIST found messages; its lines overwrite `lines`.
  if (s.ok() && !numbers.empty()) {
    s = Command("UIDL", &reply);
    if (s.ok()) s = ReadMultiLine(&lines);
    if (s.ok()) {
      for (const std::string& line : lines) {
        int number = 0;
        std::string uidl;
        if (!SplitNumbered(line, &number, &uidl) || uidl.empty()) {
          s = Status::Error("bad UIDL line: " + line);
          break;
        }
        uidls[number] = uidl;
      }
    }
  }
  for (size_t i = 0; s.ok() && i < numbers.size(); ++i) {
    Pop3Message message;
    message.number = numbers[i];
    auto it = uidls.find(message.number);
    // A message the UIDL listing left out keeps an empty UIDL and is always retrieved.
    if (it != uidls.end()) message.uidl = it->second;
    if (!message.uidl.empty() && knownUidls.count(message.uidl) != 0) {
      ++outcome->skipped;
      continue;
    }
    const std::string n = std::to_string(message.number);
    s = Command("RETR " + n, &reply);
    if (s.ok()) s = ReadMultiLine(&lines);
    if (!s.ok()) break;
    for (const std::string& line : lines) {
      message.text += line;
      message.text += "\r\n";
    }
    // The store runs before DELE, so a message the host failed to keep remains on the server.
    s = store(message);
    if (!s.ok()) {
      s = Status::Error("message " + n + " not stored: " + s.message());
      break;
    }
    ++outcome->received;
    // A failed DELE ends the loop with its own error, and the message already counted as received
    // stays stored.
    s = Command("DELE " + n, &reply);
  }
  // Always say goodbye when the line still stands, so the server commits or
  // releases its state; a failure before keeps its own message.
  Status quit = Command("QUIT", &reply);
  connection_->Close();
  // The earlier failure wins; QUIT's status counts only when the poll itself succeeded.
  return s.ok() ? quit : s;
}

}  // namespace standin
