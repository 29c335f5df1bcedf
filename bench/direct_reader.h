// DirectNntpReader: the baseline of the gateway benchmarks. Reads news the
// plainest way, over one socket, and discards what it reads: what a reader
// pays without the gateway in between.
#pragma once

#include <cstdint>
#include <string>

#include "bench/source_status.h"
#include "bench/text_connection.h"

namespace orvane::bench {

// One timed transfer.
struct TransferResult {
  std::int64_t bytes = 0;  // bytes of the answer after its status line
  std::int64_t lines = 0;  // lines of the answer (overview entries, article lines)
  double seconds = 0;      // from sending the command to the final "." line
};

class DirectNntpReader {
 public:
  explicit DirectNntpReader(int timeout_ms = 30000) : connection_(timeout_ms) {}

  // Connects, reads the greeting, sends MODE READER and, with a user,
  // AUTHINFO USER / PASS.
  SourceStatus Open(int port, const std::string& user = {}, const std::string& password = {});
  // GROUP: sets *first and *last (optional) from the reply.
  SourceStatus Group(const std::string& group, std::int64_t* first = nullptr,
                     std::int64_t* last = nullptr);
  // XOVER lo-hi in the current group, drained and timed.
  SourceStatus Overview(std::int64_t lo, std::int64_t hi, TransferResult& result);
  // ARTICLE n in the current group, drained and timed.
  SourceStatus Article(std::int64_t number, TransferResult& result);
  // QUIT and close.
  void Close();

 private:
  SourceStatus Timed(const std::string& command, char expected, TransferResult& result);

  TextConnection connection_;
};

}  // namespace orvane::bench
