// TextConnection: the client side of a line protocol (NNTP, POP3) for the
// benchmarks. Reads replies line by line and drains multi-line answers up to
// their final "." line, counting and discarding the bytes, so that the
// readers above it measure the transfer and nothing else.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "bench/source_status.h"
#include "platform/tcp_socket.h"

namespace orvane::bench {

// What a drained multi-line answer held.
struct DrainResult {
  std::int64_t bytes = 0;  // everything after the status line, the final "." line included
  std::int64_t lines = 0;  // lines before the final "." line
};

class TextConnection {
 public:
  // Most bytes taken from the socket by one receive.
  static constexpr std::size_t kReceiveBytes = 256 * 1024;

  // `timeout_ms` limits every single wait (connect, a stalled send, no data).
  explicit TextConnection(int timeout_ms = 30000) : timeout_ms_(timeout_ms) {}

  // Connects to 127.0.0.1:port.
  SourceStatus Connect(int port);
  void Close() { socket_.Close(); }
  bool IsOpen() const { return socket_.IsOpen(); }
  // The socket itself, for raw transfers; bytes this object has already
  // received (after the last line read) are not seen through it.
  plat::net::TcpSocket& Socket() { return socket_; }

  // Sends line + CR LF.
  SourceStatus SendLine(std::string_view line);
  // Reads one line without its CR LF.
  SourceStatus ReadLine(std::string& line);
  // Sends a command and reads its status line.
  SourceStatus Command(std::string_view line, std::string& reply);
  // Reads and discards a multi-line answer up to its final "." line.
  SourceStatus Drain(DrainResult& result);
  // Like Drain, but hands every line (without CR LF) to `on_line`.
  template <typename F>
  SourceStatus ForEachLine(F&& on_line, DrainResult& result);

 private:
  SourceStatus Fill();

  plat::net::TcpSocket socket_;
  std::string buffer_;  // received bytes not yet consumed, from offset_
  std::size_t offset_ = 0;
  int timeout_ms_;
};

template <typename F>
SourceStatus TextConnection::ForEachLine(F&& on_line, DrainResult& result) {
  std::string line;
  for (;;) {
    if (SourceStatus s = ReadLine(line); !s) return s;
    result.bytes += static_cast<std::int64_t>(line.size()) + 2;
    if (line == ".") return SourceStatus::Ok();
    ++result.lines;
    on_line(std::string_view(line));
  }
}

}  // namespace orvane::bench
