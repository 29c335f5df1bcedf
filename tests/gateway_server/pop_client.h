// A small blocking POP3 client for the server tests.
#pragma once

#include <chrono>
#include <string>

#include "platform/tcp_socket.h"

namespace orvane::gateway::testing {

class PopClient {
 public:
  // Connects to 127.0.0.1:port; Connected() tells whether it worked.
  explicit PopClient(int port) { connected_ = socket_.Connect("127.0.0.1", port, 5000) == 0; }
  bool Connected() const { return connected_; }

  void Send(const std::string& line) { socket_.SendAll(line + "\r\n", 5000); }

  // The next line without CR LF; "<closed>" when the server closed the
  // connection, "<timeout>" when nothing came within `timeout_ms`.
  std::string ReadLine(int timeout_ms = 5000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (true) {
      const auto end = buffer_.find("\r\n");
      if (end != std::string::npos) {
        std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 2);
        return line;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            deadline - std::chrono::steady_clock::now())
                            .count();
      if (left <= 0) return "<timeout>";
      socket_.WaitReadable(static_cast<int>(left));
      const auto status = socket_.Receive(buffer_);
      if (status == plat::net::TcpSocket::RecvStatus::kClosed ||
          status == plat::net::TcpSocket::RecvStatus::kError) {
        if (buffer_.find("\r\n") == std::string::npos) return "<closed>";
      }
    }
  }

  // Sends a command and returns the first reply line.
  std::string Ask(const std::string& line) {
    Send(line);
    return ReadLine();
  }

  // Lines up to and including ".", joined with "\n".
  std::string ReadBlock() {
    std::string block, line;
    do {
      line = ReadLine();
      block += line + "\n";
    } while (line != "." && line != "<closed>" && line != "<timeout>");
    return block;
  }

  void Close() { socket_.Close(); }

 private:
  plat::net::TcpSocket socket_;
  std::string buffer_;
  bool connected_ = false;
};

}  // namespace orvane::gateway::testing
