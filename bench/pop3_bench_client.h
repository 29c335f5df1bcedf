// Pop3BenchClient: the POP3 side of the gateway benchmarks. Polls the
// gateway the way the host does (USER, PASS, STAT, LIST, UIDL, RETR, QUIT),
// timing each multi-line answer and discarding its bytes.
#pragma once

#include <cstdint>
#include <string>

#include "bench/direct_reader.h"
#include "bench/source_status.h"
#include "bench/text_connection.h"

namespace orvane::bench {

class Pop3BenchClient {
 public:
  explicit Pop3BenchClient(int timeout_ms = 120000) : connection_(timeout_ms) {}

  // Connects to the gateway on 127.0.0.1:port and reads its greeting.
  SourceStatus Open(int port);
  // USER and PASS; both must answer "+OK".
  SourceStatus Login(const std::string& user, const std::string& password);
  // STAT (answers "+OK" without a count on the gateway).
  SourceStatus Stat();
  // LIST: the collection, timed; result.lines is the number of messages.
  SourceStatus List(TransferResult& result);
  // UIDL without argument, timed; result.lines is the number of UIDs.
  SourceStatus Uidl(TransferResult& result);
  // RETR n, timed; result.bytes is the message with its final "." line.
  SourceStatus Retr(std::int64_t number, TransferResult& result);
  // QUIT (the gateway writes its state file) and close.
  SourceStatus Quit();

 private:
  SourceStatus Ok(const std::string& command);
  SourceStatus Timed(const std::string& command, TransferResult& result);

  TextConnection connection_;
};

}  // namespace orvane::bench
