// DirectNntpReader: plain-socket baseline reader.
#include "bench/direct_reader.h"

#include <chrono>
#include <sstream>

namespace orvane::bench {

// Each step returns its own failure at once, so the caller sees the first step that failed; a
// reply counts as success when its first character is '2'.
SourceStatus DirectNntpReader::Open(int port, const std::string& user,
                                    const std::string& password) {
  if (SourceStatus s = connection_.Connect(port); !s) return s;
  std::string reply;
  if (SourceStatus s = connection_.ReadLine(reply); !s) return s;
  if (reply.empty() || reply[0] != '2') return SourceStatus::Fail("greeting: " + reply);
  if (SourceStatus s = connection_.Command("MODE READER", reply); !s) return s;
  // With an empty user no AUTHINFO is sent. Only the reply to PASS decides whether the login
  // succeeded.
  if (!user.empty()) {
    if (SourceStatus s = connection_.Command("AUTHINFO USER " + user, reply); !s) return s;
    if (SourceStatus s = connection_.Command("AUTHINFO PASS " + password, reply); !s) return s;
    if (reply.empty() || reply[0] != '2') return SourceStatus::Fail("login: " + reply);
  }
  return SourceStatus::Ok();
}

SourceStatus DirectNntpReader::Group(const std::string& group, std::int64_t* first,
                                     std::int64_t* last) {
  std::string reply;
  if (SourceStatus s = connection_.Command("GROUP " + group, reply); !s) return s;
  if (reply.empty() || reply[0] != '2') return SourceStatus::Fail("GROUP: " + reply);
  // A reply such as "211 1000 1 1000 bench.big" yields first 1 and last 1000. Once a field fails
  // to parse, it and every later value stay 0.
  std::istringstream in(reply);
  std::int64_t code = 0, count = 0, f = 0, l = 0;
  in >> code >> count >> f >> l;
  if (first) *first = f;
  if (last) *last = l;
  return SourceStatus::Ok();
}

SourceStatus DirectNntpReader::Timed(const std::string& command, char expected,
                                     TransferResult& result) {
  // The clock starts before the command is sent, so the time covers the wait for the status line
  // as well as draining the answer up to its final ".".
  auto start = std::chrono::steady_clock::now();
  std::string reply;
  if (SourceStatus s = connection_.Command(command, reply); !s) return s;
  if (reply.empty() || reply[0] != expected) return SourceStatus::Fail(command + ": " + reply);
  DrainResult drained;
  if (SourceStatus s = connection_.Drain(drained); !s) return s;
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result.bytes = drained.bytes;
  result.lines = drained.lines;
  return SourceStatus::Ok();
}

SourceStatus DirectNntpReader::Overview(std::int64_t lo, std::int64_t hi, TransferResult& result) {
  return Timed("XOVER " + std::to_string(lo) + "-" + std::to_string(hi), '2', result);
}

SourceStatus DirectNntpReader::Article(std::int64_t number, TransferResult& result) {
  return Timed("ARTICLE " + std::to_string(number), '2', result);
}

// On a connection that is already closed this returns at once, so a second Close sends no second
// QUIT. The QUIT reply is read but not checked.
void DirectNntpReader::Close() {
  if (!connection_.IsOpen()) return;
  std::string reply;
  connection_.Command("QUIT", reply);
  connection_.Close();
}

}  // namespace orvane::bench
