// Pop3BenchClient: timed POP3 poll of the gateway.
#include "bench/pop3_bench_client.h"

#include <chrono>

namespace orvane::bench {

namespace {

// True only when the reply starts with "+OK"; a shorter reply or one starting "-ERR" gives false.
bool IsOk(const std::string& reply) { return reply.compare(0, 3, "+OK") == 0; }

}  // namespace

SourceStatus Pop3BenchClient::Open(int port) {
  if (SourceStatus s = connection_.Connect(port); !s) return s;
  std::string greeting;
  if (SourceStatus s = connection_.ReadLine(greeting); !s) return s;
  if (!IsOk(greeting)) return SourceStatus::Fail("greeting: " + greeting);
  return SourceStatus::Ok();
}

SourceStatus Pop3BenchClient::Ok(const std::string& command) {
  std::string reply;
  if (SourceStatus s = connection_.Command(command, reply); !s)
    return SourceStatus::Fail(command.substr(0, 4) + ": " + s.error);
  if (!IsOk(reply)) return SourceStatus::Fail(command.substr(0, 4) + ": " + reply);
  return SourceStatus::Ok();
}

SourceStatus Pop3BenchClient::Login(const std::string& user, const std::string& password) {
  if (SourceStatus s = Ok("USER " + user); !s) return s;
  return Ok("PASS " + password);
}

SourceStatus Pop3BenchClient::Stat() { return Ok("STAT"); }

SourceStatus Pop3BenchClient::Timed(const std::string& command, TransferResult& result) {
  // The clock starts before the command is sent, so seconds covers the status line's round trip as
  // well as draining the multi-line body.
  auto start = std::chrono::steady_clock::now();
  if (SourceStatus s = Ok(command); !s) return s;
  DrainResult drained;
  if (SourceStatus s = connection_.Drain(drained); !s)
    return SourceStatus::Fail(command + ": " + s.error);
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  result.bytes = drained.bytes;
  result.lines = drained.lines;
  return SourceStatus::Ok();
}

SourceStatus Pop3BenchClient::List(TransferResult& result) { return Timed("LIST", result); }

SourceStatus Pop3BenchClient::Uidl(TransferResult& result) { return Timed("UIDL", result); }

SourceStatus Pop3BenchClient::Retr(std::int64_t number, TransferResult& result) {
  return Timed("RETR " + std::to_string(number), result);
}

SourceStatus Pop3BenchClient::Quit() {
  SourceStatus s = Ok("QUIT");
  // The connection is closed even when QUIT fails, and QUIT's own status is returned.
  connection_.Close();
  return s;
}

}  // namespace orvane::bench
