/*
 * A line-based TCP connection: lines are written with CR LF, and lines are read by cutting them
 * from a buffer that the socket fills. Close only sets the abort event, which is handed to
 * connect, send and wait so they can stop early, and it may be called from another thread. The
 * socket itself is closed by the destructor.
 */
#include "standin/socket_connection.h"

#include "platform/net.h"

namespace standin {

SocketConnection::SocketConnection(int lineTimeoutMs) : lineTimeoutMs_(lineTimeoutMs) {}

SocketConnection::~SocketConnection() { socket_.Close(); }

Status SocketConnection::Open(const std::string& host, int port, int timeoutMs) {
  const int error = socket_.Connect(host, port, timeoutMs, &abort_);
  if (error != 0) {
    return Status::Error("cannot connect to " + host + ":" + std::to_string(port) + ": " +
                         plat::net::ErrorMessage(error));
  }
  return Status::OK();
}

Status SocketConnection::WriteLine(std::string_view line) {
  if (abort_.IsSet()) return Status::Error("connection closed");
  std::string data(line);
  data += "\r\n";
  const int error = socket_.SendAll(data, lineTimeoutMs_, &abort_);
  if (error != 0) return Status::Error("send failed: " + plat::net::ErrorMessage(error));
  return Status::OK();
}

Status SocketConnection::ReadLine(std::string* line) {
  for (;;) {
    const size_t lf = buffer_.find('\n');
    if (lf != std::string::npos) {
      size_t end = lf;
      // A CR before the LF is dropped, so "+OK\r\n" and "+OK\n" both give "+OK"; bytes after the
      // LF stay for the next call.
      if (end > 0 && buffer_[end - 1] == '\r') --end;
      line->assign(buffer_, 0, end);
      buffer_.erase(0, lf + 1);
      return Status::OK();
    }
    // The size cap applies only while no line end is buffered, so a complete line already in the
    // buffer is still returned.
    if (buffer_.size() > kMaxLine) return Status::Error("line too long");
    if (abort_.IsSet()) return Status::Error("connection closed");
    switch (socket_.WaitReadable(lineTimeoutMs_, &abort_)) {
      case plat::net::WaitResult::kReady:
        break;
      case plat::net::WaitResult::kTimedOut:
        return Status::Error("time-out waiting for the server");
      case plat::net::WaitResult::kWoken:
        return Status::Error("connection closed");
      case plat::net::WaitResult::kError:
        return Status::Error("connection failed");
    }
    int error = 0;
    // Received bytes are added to the buffer; a would-block result loops back to wait again.
    switch (socket_.Receive(buffer_, 65536, &error)) {
      case plat::net::TcpSocket::RecvStatus::kData:
      case plat::net::TcpSocket::RecvStatus::kWouldBlock:
        break;
      case plat::net::TcpSocket::RecvStatus::kClosed:
        return Status::Error("the server closed the connection");
      case plat::net::TcpSocket::RecvStatus::kError:
        return Status::Error("receive failed: " + plat::net::ErrorMessage(error));
    }
  }
}

void SocketConnection::Close() { abort_.Set(); }

LineConnector SocketConnector(int connectTimeoutMs, int lineTimeoutMs) {
  // Captures both time-outs by value and hands out the connection only when it opened.
  return [=](const std::string& host, int port, std::unique_ptr<LineConnection>* out) {
    auto connection = std::make_unique<SocketConnection>(lineTimeoutMs);
    Status s = connection->Open(host, port, connectTimeoutMs);
    if (s.ok()) *out = std::move(connection);
    return s;
  };
}

}  // namespace standin
