#include "plugin/gateway/pop_socket_transport.h"

#include <algorithm>
#include <chrono>

namespace orvane::gateway {

using plat::net::TcpSocket;
using plat::net::WaitResult;

PopSocketTransport::PopSocketTransport(TcpSocket& socket, const plat::net::WakeSignal& wake,
                                       std::size_t max_line_bytes)
    : socket_(socket), wake_(wake), max_line_bytes_(max_line_bytes) {}

bool PopSocketTransport::Send(std::string_view bytes) {
  if (!connected_) return false;
  if (socket_.SendAll(bytes, kSendStallMs, &wake_) != 0) Close();
  return connected_;
}

void PopSocketTransport::ReadAvailable() {
  // One byte beyond the bound is enough to see that a line is too long.
  while (connected_ && buffer_.size() <= max_line_bytes_) {
    // Pieces of at most 64 KB: the socket reads those without preparing
    // room in the buffer first.
    const std::size_t room = std::min<std::size_t>(max_line_bytes_ + 1 - buffer_.size(), 65536);
    switch (socket_.Receive(buffer_, room)) {
      case TcpSocket::RecvStatus::kData:
        continue;
      case TcpSocket::RecvStatus::kWouldBlock:
        return;
      case TcpSocket::RecvStatus::kClosed:
      case TcpSocket::RecvStatus::kError:
        Close();
        return;
    }
  }
}

bool PopSocketTransport::Pump() {
  // One poll of the socket and the wake signal: the socket is only read when
  // it has something to report (bytes, hang-up or error).
  switch (socket_.WaitReadable(0, &wake_)) {
    case WaitResult::kWoken:
      Close();
      break;
    case WaitResult::kReady:
    case WaitResult::kError:
      if (connected_) ReadAvailable();
      break;
    case WaitResult::kTimedOut:
      break;
  }
  // Lines still buffered stay valid, but a peer that has gone is gone.
  if (connected_ && buffer_.size() > max_line_bytes_ && socket_.PeerClosed()) Close();
  return connected_;
}

void PopSocketTransport::Close() {
  connected_ = false;
  socket_.Close();
}

void PopSocketTransport::DrainAndClose(std::size_t max_bytes, int timeout_ms) {
  buffer_.clear();
  if (connected_) {
    socket_.ShutdownSend();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    std::size_t drained = 0;
    std::string scratch;
    while (drained < max_bytes) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            deadline - std::chrono::steady_clock::now())
                            .count();
      if (left <= 0 || socket_.WaitReadable(static_cast<int>(left), &wake_) != WaitResult::kReady) {
        break;
      }
      scratch.clear();
      if (socket_.Receive(scratch) != TcpSocket::RecvStatus::kData) break;
      drained += scratch.size();
    }
  }
  Close();
}

PopSocketTransport::LineStatus PopSocketTransport::NextLine(std::string& line) {
  const auto end = buffer_.find('\n');
  if (end == std::string::npos) {
    return buffer_.size() >= max_line_bytes_ ? LineStatus::kTooLong : LineStatus::kNeedMore;
  }
  if (end > max_line_bytes_) return LineStatus::kTooLong;
  // Line editing: a backspace removes itself and the character before it.
  line.clear();
  for (std::size_t i = 0; i < end; ++i) {
    if (buffer_[i] != '\b') {
      line.push_back(buffer_[i]);
    } else if (!line.empty()) {
      line.pop_back();
    }
  }
  buffer_.erase(0, end + 1);
  return LineStatus::kLine;
}

bool PopSocketTransport::WaitAndRead() {
  if (!connected_) return false;
  switch (socket_.WaitReadable(-1, &wake_)) {
    case WaitResult::kReady:
      ReadAvailable();
      return connected_;
    case WaitResult::kTimedOut:
      return connected_;
    case WaitResult::kWoken:
    case WaitResult::kError:
      Close();
      return false;
  }
  return false;
}

}  // namespace orvane::gateway
