// TextConnection: line protocol client for the benchmarks.
#include "bench/text_connection.h"

#include <algorithm>
#include <cstring>

namespace orvane::bench {

// Clears the buffer and offset so that bytes left over from an earlier connection are never read
// as replies on this one. Nagle's delay is turned off because each short command line is sent
// alone and its reply is awaited at once.
SourceStatus TextConnection::Connect(int port) {
  int err = socket_.Connect("127.0.0.1", port, timeout_ms_);
  if (err != 0) return SourceStatus::Fail("connect: " + plat::net::ErrorMessage(err));
  socket_.SetNoDelay(true);
  buffer_.clear();
  offset_ = 0;
  return SourceStatus::Ok();
}

SourceStatus TextConnection::SendLine(std::string_view line) {
  std::string out(line);
  out += "\r\n";
  int err = socket_.SendAll(out, timeout_ms_);
  if (err != 0) return SourceStatus::Fail("send: " + plat::net::ErrorMessage(err));
  return SourceStatus::Ok();
}

// Compacts first: erasing the consumed prefix keeps the buffer holding only unread bytes, and the
// receive appends after them. There are at most three receives, with a wait for readability before
// the second and third, so a stalled server fails after two time-outs.
SourceStatus TextConnection::Fill() {
  if (offset_ > 0) {
    buffer_.erase(0, offset_);
    offset_ = 0;
  }
  for (int attempt = 0; attempt < 3; ++attempt) {
    auto st = socket_.Receive(buffer_, kReceiveBytes);
    if (st == plat::net::TcpSocket::RecvStatus::kData) return SourceStatus::Ok();
    if (st == plat::net::TcpSocket::RecvStatus::kClosed) return SourceStatus::Fail("closed");
    if (st == plat::net::TcpSocket::RecvStatus::kError) return SourceStatus::Fail("receive");
    if (attempt < 2 && socket_.WaitReadable(timeout_ms_) != plat::net::WaitResult::kReady)
      return SourceStatus::Fail("no data within the time-out");
  }
  return SourceStatus::Fail("no data");
}

SourceStatus TextConnection::ReadLine(std::string& line) {
  for (;;) {
    std::size_t eol = buffer_.find('\n', offset_);
    if (eol != std::string::npos) {
      std::size_t end = eol;
      // A bare LF also ends a line. The `end > offset_` test keeps an empty line "\n" from
      // stepping back before the line's start.
      if (end > offset_ && buffer_[end - 1] == '\r') --end;
      line.assign(buffer_, offset_, end - offset_);
      offset_ = eol + 1;
      return SourceStatus::Ok();
    }
    // Fill resets offset_ to 0, so the search above restarts over the unread bytes plus the new
    // ones.
    if (SourceStatus s = Fill(); !s) return s;
  }
}

SourceStatus TextConnection::Command(std::string_view line, std::string& reply) {
  if (SourceStatus s = SendLine(line); !s) return s;
  return ReadLine(reply);
}

// Expects the status line to be read already, so offset_ sits at a line start.
SourceStatus TextConnection::Drain(DrainResult& result) {
  // The answer ends at a line "." : CR LF "." CR LF, or "." CR LF at its very
  // start. Scanning for LF "." CR LF finds both when the first line is
  // treated as preceded by a line end.
  bool at_line_start = true;
  for (;;) {
    const char* data = buffer_.data() + offset_;
    std::size_t size = buffer_.size() - offset_;
    std::size_t i = 0;
    while (i < size) {
      if (at_line_start && data[i] == '.') {
        // A "." too near the buffer's end is left unconsumed: i stops before it, at_line_start
        // stays true, and after Fill the scan restarts on the dot. For example, "a\r\n." is
        // consumed up to the dot.
        if (i + 2 >= size) break;  // need the rest of the line
        if (data[i + 1] == '\r' && data[i + 2] == '\n') {
          result.bytes += static_cast<std::int64_t>(i + 3);
          offset_ += i + 3;
          return SourceStatus::Ok();
        }
      }
      const void* lf = std::memchr(data + i, '\n', size - i);
      if (lf == nullptr) {
        i = size;
        // The partial line is counted as consumed; the next chunk continues mid-line, so a "."
        // there cannot end the answer.
        at_line_start = false;
        break;
      }
      i = static_cast<std::size_t>(static_cast<const char*>(lf) - data) + 1;
      // Counts each LF scanned before the final line, so for "a\r\n.\r\n" lines is 1 and bytes is
      // 6.
      ++result.lines;
      at_line_start = true;
    }
    result.bytes += static_cast<std::int64_t>(i);
    offset_ += i;
    if (SourceStatus s = Fill(); !s) return s;
  }
}

}  // namespace orvane::bench
