// LineConnection over a TCP socket of the platform's socket layer.
#pragma once

#include <memory>
#include <string>

#include "platform/tcp_socket.h"
#include "platform/wake_signal.h"
#include "standin/line_connection.h"

namespace standin {

class SocketConnection : public LineConnection {
 public:
  // `lineTimeoutMs`: how long ReadLine waits for more data.
  explicit SocketConnection(int lineTimeoutMs);
  ~SocketConnection() override;

  // Connects to host:port within `timeoutMs`.
  Status Open(const std::string& host, int port, int timeoutMs);

  Status WriteLine(std::string_view line) override;
  Status ReadLine(std::string* line) override;
  // Thread-safe: ends any wait of the owner thread; the socket itself is
  // closed by the owner (on its next call or on destruction).
  void Close() override;

 private:
  // A line longer than this is a protocol error, not something to buffer.
  static constexpr size_t kMaxLine = 1 << 20;

  plat::net::TcpSocket socket_;
  plat::net::WakeSignal abort_;
  std::string buffer_;
  int lineTimeoutMs_;
};

// A LineConnector that opens SocketConnections.
LineConnector SocketConnector(int connectTimeoutMs, int lineTimeoutMs);

}  // namespace standin
